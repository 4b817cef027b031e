/*
 * Answers the station's operator questions with Qt message boxes and a file dialog. Each box is
 * titled with the application's display name, and the before-box hook runs first. Texts pass
 * through FromStation and ToStation in both directions.
 */
#include "QtOperator.h"

#include "StationText.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

QString Title() {
    return QApplication::applicationDisplayName();
}

} // namespace

QStringList QtFileFilters(const std::string& filter) {
    QStringList parts = FromStation(filter).split('|');
    QStringList filters;
    // Reads name/pattern pairs; a trailing name without a pattern is dropped. For example,
    // "Config|*.cfg;*.ini" becomes "Config (*.cfg *.ini)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // A name that already shows its patterns ("Articles File (*.dbf)")
        // is not given them a second time.
        const QString shown = " (" + patterns + ")";
        filters << (parts[i].endsWith(shown) ? parts[i] : parts[i] + shown);
    }
    return filters;
}

bool QtOperator::AskYesNo(const std::string& text) {
    BeforeBox();
    return QMessageBox::question(parent, Title(), FromStation(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtOperator::ShowInfo(const std::string& text) {
    BeforeBox();
    QMessageBox::information(parent, Title(), FromStation(text));
}

FileDialogAnswer QtOperator::ChooseFile(const FileDialogRequest& request) {
    BeforeBox();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.Mode == FileDialogMode::Save ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Mode == FileDialogMode::Save ? QFileDialog::AnyFile
                                                            : QFileDialog::ExistingFile);
    QStringList filters = QtFileFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (!request.InitialDir.empty()) dialog.setDirectory(FromStation(request.InitialDir));
    if (!request.InitialName.empty()) dialog.selectFile(FromStation(request.InitialName));
    FileDialogAnswer answer;
    // On cancel, or when no file is selected, the default-constructed answer is returned
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
    answer.Cancelled = false;
    answer.Name = ToStation(dialog.selectedFiles().first());
    answer.SelectedFilter =
        std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return answer;
}
