#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;
class Station;

// "Articles": search, filter and sort over the article table. No article
// table is open in this station yet, so the tab stays disabled.
class ArticlesTab : public QWidget {
    Q_OBJECT
  public:
    explicit ArticlesTab(const Station& station, QWidget* parent = nullptr);

    void ApplyCaptions();

  private:
    const Station& station_;
    QLabel* search_ = nullptr;
    QRadioButton* byCode_ = nullptr;
    QRadioButton* byName_ = nullptr;
    QLabel* filter_ = nullptr;
    QLabel* sortBy_ = nullptr;
    QPushButton* editDone_ = nullptr;
};
