#pragma once

#include <QWidget>

#include <array>

class QToolButton;

// The navigator bar over the grid: moving through the rows, and in edit mode
// inserting, deleting, editing, posting and cancelling; refresh in both.
class ArticleNavigator : public QWidget {
    Q_OBJECT
  public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, Count };

    explicit ArticleNavigator(QWidget* parent = nullptr);

    // The browse view is read-only: its insert, delete, edit, post and
    // cancel buttons are off.
    void SetEditable(bool editable);
    QToolButton* ButtonAt(Button button) const { return buttons_[button]; }

  signals:
    void Clicked(ArticleNavigator::Button button);

  private:
    std::array<QToolButton*, Count> buttons_{};
};
