#pragma once

#include <QTableView>

// The article grid. A table view that can also post or cancel the edit in
// progress, as the navigator bar's buttons ask.
class ArticleGrid : public QTableView {
    Q_OBJECT
  public:
    explicit ArticleGrid(QWidget* parent = nullptr);

    // The open editor's text goes to the row; false when none was open.
    bool PostEdit();
    // The open editor closes and the row keeps its value.
    bool CancelEdit();
};
