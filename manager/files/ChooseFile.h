#pragma once

#include <string>

class CaptionTable;
class OperatorInterface;

// The filter text of the file dialogs: the entry for the pattern's kind of
// file first ("Ecr Data File (*.dat)|*.dat|"), then "All files (*.*)|*.*".
// Cut to 80 characters, as the dialogs have always been given.
std::string FileDialogFilter(const CaptionTable& captions, const std::string& effectivePattern);

// A pattern that does not start with "*" is taken as "*.dat".
std::string EffectivePattern(const std::string& pattern);

// Shows the open (mode "o") or save (any other mode) dialog and gives the
// chosen full name, or "" when cancelled. A name typed without extension
// while the first filter entry is selected gets the pattern's extension.
std::string ChooseFile(OperatorInterface& ui, const CaptionTable& captions,
                       const std::string& initialDir, const std::string& initialName,
                       const std::string& pattern, const std::string& mode);

// The directory part of a full name, with its trailing separator; "" when
// the name has none.
std::string DirectoryOf(const std::string& fileName);
