#pragma once

#include "engine/OperatorInterface.h"

class QWidget;

// The operator's side of the station's questions: message boxes and the
// common file dialogs, over the main window.
class QtOperator : public OperatorInterface {
public:
    explicit QtOperator(QWidget* parent = nullptr) : parent(parent) {}
    void SetParent(QWidget* window) { parent = window; }

    bool AskYesNo(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    FileDialogAnswer ChooseFile(const FileDialogRequest& request) override;

private:
    QWidget* parent;
};
