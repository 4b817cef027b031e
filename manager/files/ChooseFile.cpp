/*
 * Prepares and runs the open or save file dialog. A pattern not starting with "*" becomes "*.dat".
 * The filter lists the pattern's kind of file first, when it is one of three known kinds, and all
 * files after. The chosen name gets the pattern's extension when none was typed and the first
 * filter entry was selected.
 */
#include "files/ChooseFile.h"

#include "common/CaptionTable.h"
#include "common/OperatorInterface.h"

namespace {
constexpr std::size_t MaxFilterLength = 80;
}

std::string EffectivePattern(const std::string& pattern) {
    // "*.txt" stays as it is; "" or "data.dat" becomes "*.dat".
    return !pattern.empty() && pattern.front() == '*' ? pattern : "*.dat";
}

std::string FileDialogFilter(const CaptionTable& captions, const std::string& effectivePattern) {
    std::string filter = captions.Caption(157) + " (*.*)|*.*";
    int kind = -1;
    // Only "*.dat", "*.txt" and "*.dbf" get a kind entry; "*.csv", for one, leaves only the
    // all-files entry.
    if (effectivePattern == "*.dat")
        kind = 158;
    else if (effectivePattern == "*.txt")
        kind = 159;
    else if (effectivePattern == "*.dbf")
        kind = 160;
    if (kind >= 0)
        filter = captions.Caption(kind) + " (" + effectivePattern + ")|" + effectivePattern + "|" +
                 filter;
    if (filter.size() > MaxFilterLength) filter.resize(MaxFilterLength);
    return filter;
}

std::string DirectoryOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    // "/home/a/x.dat" gives "/home/a/"; "x.dat" gives "".
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string ChooseFile(OperatorInterface& ui, const CaptionTable& captions,
                       const std::string& initialDir, const std::string& initialName,
                       const std::string& pattern, const std::string& mode) {
    const std::string effective = EffectivePattern(pattern);
    FileDialogRequest request;
    // Any mode other than "o", the empty one included, opens the save dialog.
    request.Mode = mode == "o" ? FileDialogMode::Open : FileDialogMode::Save;
    request.Filter = FileDialogFilter(captions, effective);
    request.InitialDir = initialDir;
    request.InitialName = initialName;
    const FileDialogAnswer answer = ui.ChooseFile(request);
    if (answer.Cancelled || answer.Name.empty()) return {};
    // The name is kept whole: Linux paths are often longer than 80 characters.
    std::string name = answer.Name;
    // Only the file name itself decides whether an extension was typed; a dot
    // in a directory ("~/.config/...") says nothing about it.
    const std::string baseName = name.substr(DirectoryOf(name).size());
    // The raw pattern is tested, so a pattern that fell back to "*.dat" adds no extension. With
    // pattern "*.txt" and "notes" typed, the result is "notes.txt".
    if (answer.SelectedFilter == 0 && baseName.find('.') == std::string::npos && !pattern.empty() &&
        pattern.front() == '*')
        name += effective.substr(1);
    return name;
}
