// Painting of the trial balance grid: object rows shaded by level so the hierarchy of totals
// reads at a glance, every cell's text written from the cell's left edge.

#include "TrialBalanceShading.h"

#include "orvane/main/Main.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TrialBalanceCells : public QStyledItemDelegate {
public:
    explicit TrialBalanceCells(TfrmMain* form, QObject* parent) : QStyledItemDelegate(parent), m_form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        m_form->sgTBDrawCell(painter, cell, index);
    }

private:
    TfrmMain* m_form;
};

} // namespace

std::optional<QColor> LevelShade(int level)
{
    switch (level) {
    case 1: return QColor(155, 155, 155);
    case 2: return QColor(173, 173, 173);
    case 3: return QColor(195, 195, 195);
    case 4: return QColor(214, 214, 214);
    case 5: return QColor(230, 230, 230);
    default: return std::nullopt;
    }
}

void InstallTrialBalanceShading(StringGrid* grid)
{
    if (dynamic_cast<TrialBalanceCells*>(grid->itemDelegate()))
        return;
    grid->setItemDelegate(new TrialBalanceCells(frmMain, grid));
}

void TfrmMain::sgTBDrawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The grid's own painting of the cell (background, selection, focus), then its text.
    QStyleOptionViewItem look = option;
    const QString text = look.text;
    look.text.clear();

    const int ARow = index.row() + sgTB->fixedRows();
    const QString level = sgTB->cell(TB.Level, ARow);
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    // Only object rows of levels 1 to 5 have a colour of their own; the selected row always
    // shows the selection colours.
    if (!level.isEmpty() && !selected)
        if (const std::optional<QColor> shade = LevelShade(level.trimmed().toInt()))
            look.backgroundBrush = *shade;

    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &look, painter, option.widget);

    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active)  ? QPalette::Active
                                                                                : QPalette::Inactive;
    painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
    const QFontMetrics metrics(option.font);
    painter->drawText(QPoint(option.rect.left() + 2, option.rect.top() + 2 + metrics.ascent()), text);
    painter->restore();
}
