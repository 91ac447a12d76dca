#include "results/statistics_form.h"

#include "platform/table_fit_form.h"
#include "platform/translation.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TStatisticsForm::TStatisticsForm(TRequestStatistics& statistics, const TRequestTable& table,
                                 QWidget* parent)
    : QWidget(parent, Qt::Tool), statistics_(statistics), table_(table) {
    setObjectName("StatisticsForm");
    setWindowTitle(Translate("Statistics"));
    auto* layout = new QVBoxLayout(this);
    StatisticsGrid = new QTableWidget(this);
    StatisticsGrid->setObjectName("StatisticsGrid");
    StatisticsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatisticsGrid->verticalHeader()->hide();
    const QStringList header = StatisticsHeader();
    StatisticsGrid->setColumnCount(static_cast<int>(header.size()));
    StatisticsGrid->setHorizontalHeaderLabels(header);
    layout->addWidget(StatisticsGrid, 1);

    auto* buttons = new QHBoxLayout;
    ResetBtn = new QPushButton(Translate("Reset"), this);
    ResetBtn->setObjectName("ResetBtn");
    buttons->addStretch(1);
    buttons->addWidget(ResetBtn);
    layout->addLayout(buttons);
    connect(ResetBtn, &QPushButton::clicked, this, [this] { statistics_.Reset(); });
    resize(880, 300);
}

void TStatisticsForm::ShowWindow(bool shown) {
    if (!shown) {
        hide();
        return;
    }
    show();
    raise();
    activateWindow();
}

void TStatisticsForm::RefreshSoon() {
    repaint_.Request();
}

void TStatisticsForm::CoalesceWhile(std::function<bool()> busy) {
    repaint_.coalescing = std::move(busy);
}

void TStatisticsForm::FlushRefresh() {
    repaint_.Flush();
}

void TStatisticsForm::Refresh() {
    if (!isVisible())
        return;
    StatisticsGrid->setRowCount(table_.RecordCount());
    for (int row = 0; row < table_.RecordCount(); ++row) {
        const QStringList cells = StatisticsCells(StatisticsRequestName(table_.RecordAt(row)),
                                                  statistics_.Of(table_.KeyAt(row)));
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StatisticsGrid->setItem(row, column, item);
        }
    }
    StatisticsGrid->resizeColumnsToContents();
    WidenToColumns(*this, *StatisticsGrid);
}

void TStatisticsForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void TStatisticsForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (onClosed)
        onClosed();
}
