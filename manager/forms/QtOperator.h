#pragma once

#include "common/OperatorInterface.h"

#include <QStringList>

#include <functional>
#include <string>

class QWidget;

// The station's "name|pattern|name|pattern" file filter as the entries of
// Qt's file dialog, "name (pattern)".
QStringList QtFileFilters(const std::string& filter);

// The operator's side of the station's questions: message boxes and the
// common file dialogs, over the main window.
class QtOperator : public OperatorInterface {
  public:
    explicit QtOperator(QWidget* parent = nullptr) : parent(parent) {}
    void SetParent(QWidget* window) { parent = window; }
    // Runs before every box: the windows are brought up to date first, so
    // that a box stands over what the station has just opened (the
    // selection dialog under the zeroing warning, for one).
    void SetBeforeBox(std::function<void()> update) { beforeBox = std::move(update); }

    bool AskYesNo(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    FileDialogAnswer ChooseFile(const FileDialogRequest& request) override;

  private:
    void BeforeBox() const {
        if (beforeBox) beforeBox();
    }

    QWidget* parent;
    std::function<void()> beforeBox;
};
