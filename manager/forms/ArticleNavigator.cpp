/*
 * A row of tool buttons, one per Button value in enum order, each reporting its click as that
 * value; the edit-only buttons are switched on or off together.
 */
#include "ArticleNavigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct ButtonLook {
    const char* text;
    const char* tip;
};
// Drawn with text marks, so the bar needs no image files.
constexpr ButtonLook Looks[ArticleNavigator::Count] = {
    {"|<", "First"},
    {"<", "Prior"},
    {">", "Next"},
    {">|", "Last"},
    {"+", "Insert"},
    {"-", "Delete"},
    {"\xe2\x96\xb2", "Edit"},
    {"\xe2\x9c\x93", "Post"},
    {"\xe2\x9c\x97", "Cancel"},
    {"\xe2\x86\xbb", "Refresh"},
};

} // namespace

ArticleNavigator::ArticleNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName("DBNavigator1");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (int n = 0; n < Count; ++n) {
        auto* button = new QToolButton;
        button->setText(QString::fromUtf8(Looks[n].text));
        button->setToolTip(Looks[n].tip);
        // Object names are "Nav" plus the tip, such as "NavFirst".
        button->setObjectName(QString("Nav") + Looks[n].tip);
        // Clicking a button leaves keyboard focus where it was, such as in the grid's open editor.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(28);
        // n is captured by value; Button(n) holds because Looks lists the buttons in enum order.
        connect(button, &QToolButton::clicked, this, [this, n] { emit Clicked(Button(n)); });
        row->addWidget(button);
        buttons_[static_cast<std::size_t>(n)] = button;
    }
    row->addStretch(1);
}

void ArticleNavigator::SetEditable(bool editable) {
    // First, Prior, Next, Last and Refresh keep their state.
    for (Button b : {Insert, Delete, Edit, Post, Cancel})
        buttons_[b]->setEnabled(editable);
}
