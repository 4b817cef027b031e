#pragma once

#include "edit/PluPriceCarry.h"

#include "ArticleNavigator.h"
#include "DrawnRevision.h"
#include "browse/PrintSelection.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class ArticleBrowser;
struct ArticlePrintoutData;
class ArticleGrid;
class ArticleGridModel;
class ArticleTable;
struct ChangePlan;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class Station;
struct StationChanges;

// "Articles": the article table in a grid, browsed through the read-only
// browse query (filtered and sorted) or edited in place in index order; the
// searches, the print selection on the grid's titles, and the printout.
class ArticlesTab : public QWidget {
    Q_OBJECT
  public:
    explicit ArticlesTab(Station& station, QWidget* parent = nullptr);
    ~ArticlesTab() override;

    void ApplyCaptions();
    // Follows the station's table (opened, loaded, closed) and redraws what
    // changed in it.
    void Render(const StationChanges& now);
    bool HasTable() const { return browser_ != nullptr; }

    // "Edit Data Base": edit mode, the print selection cleared.
    void EnterEditMode();
    // "Articles Printout": the print preview of the browse view.
    void ShowPrintout();
    // The same printout straight to a PDF file, without the preview.
    void SavePrintoutPdf();
    bool CanPrint() const { return selection_.CanPrint(); }

    // Named as the elements they are, for the shell's own tests.
    ArticleBrowser* Browser() const { return browser_.get(); }
    const PrintSelection& Selection() const { return selection_; }
    ArticleGrid* Grid() const { return grid_; }
    ArticleGridModel* Model() const { return model_; }
    ArticleNavigator* Navigator() const { return navigator_; }
    QLineEdit* SearchText() const { return searchText_; }
    QPushButton* ByCode() const { return byCode_; }
    QPushButton* ByName() const { return byName_; }
    QComboBox* Filter() const { return filtro_; }
    QComboBox* SortFields() const { return campi_; }
    QComboBox* Indexes() const { return chiavi_; }
    QPushButton* EditDone() const { return editDone_; }
    QPushButton* LowStock() const { return lowStock_; }
    QPushButton* SavePdf() const { return savePdf_; }
    QLabel* RowCount() const { return rowCount_; }
    // The browse view, as it is filtered and sorted, to a CSV file.
    bool ExportCsv(const QString& path);

    // "File > Import Articles…": a CSV file chosen, its preview shown, applied
    // from there.
    void ImportArticles();
    // The preview of one file; true when it was applied.
    bool ImportFile(const std::string& path);
    // "File > Undo Last Import": the last import or price change taken back.
    void UndoLastBatch();
    // "Reprice…": the rows and the change asked for, the preview shown.
    void ShowReprice();
    // After a price change: its new prices to the registers' PLUs.
    void CarryToRegisters(const std::vector<CodePrice>& prices);
    QPushButton* Reprice() const { return reprice_; }
    // "File > Print Shelf Labels…": the layout asked for, the labels of the
    // browse view's rows in a print preview.
    void ShowShelfLabels();
    // How the tab's dialogs are run: modally, unless a test says otherwise.
    void SetDialogRunner(std::function<int(QDialog&)> run) { runDialog_ = std::move(run); }
    // What the window does before a transfer starts: the fields being typed
    // in its editing forms go into the image; false when one is wrong.
    void SetEditCommit(std::function<bool()> commit) { commitEdits_ = std::move(commit); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // The print selection changed: "Articles Printout" follows CanPrint.
    void PrintableChanged(bool printable);
    // Edit mode was entered from the menu: the tab comes to the front.
    void WantsFront();

  private:
    void BuildControls();
    void Open(ArticleTable& table);
    void Close();
    void Release();
    void FillSelectors();
    void ShowMode();
    // The browse query's fields MAJOR, MAJOR_PLU and INTERNAL hidden (as
    // leaving edit mode leaves them) or shown again (a query built anew).
    void HideFlagColumns(bool hidden);
    void Redraw();
    void ShowCurrent();
    void FitTitles();
    void GridMoved(const QModelIndex& current);
    void RebuildFromSelectors();
    void FilterEntered();
    void TitleClicked(int column);
    void Navigate(ArticleNavigator::Button button);
    void InsertRow();
    void DeleteRow();
    void ChooseCsvFile();
    void TellNotices();
    ArticlePrintoutData PrintoutData() const;
    bool ShowPlan(ChangePlan plan);
    // The view built again from the selectors, after a batch changed rows.
    void Reload();

    Station& station_;
    std::unique_ptr<ArticleBrowser> browser_;
    PrintSelection selection_;
    ArticleGridModel* model_ = nullptr;
    const ArticleTable* shownTable_ = nullptr;
    DrawnRevision articlesDrawn_;
    uint64_t rowsDrawn_ = 0;
    uint64_t revisionDrawn_ = 0;
    bool following_ = false; // the grid is being moved to the browser's row

    QLabel* searchLabel_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QPushButton* byCode_ = nullptr;
    QPushButton* byName_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QComboBox* filtro_ = nullptr;
    QPushButton* lowStock_ = nullptr;
    QLabel* sortLabel_ = nullptr;
    QComboBox* campi_ = nullptr;
    QComboBox* chiavi_ = nullptr;
    QPushButton* editDone_ = nullptr;
    QPushButton* exportCsv_ = nullptr;
    QPushButton* savePdf_ = nullptr;
    QPushButton* reprice_ = nullptr;
    std::function<int(QDialog&)> runDialog_;
    std::function<bool()> commitEdits_;
    ArticleNavigator* navigator_ = nullptr;
    ArticleGrid* grid_ = nullptr;
    QLabel* rowCount_ = nullptr;
};
