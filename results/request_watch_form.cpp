#include "results/request_watch_form.h"

#include "results/result_grid_form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QSize kInitialSize(520, 300);

} // namespace

TRequestWatchForm::TRequestWatchForm(TRequestWatch& watch, QWidget* parent)
    : QWidget(parent, Qt::Window), watch_(watch) {
    setObjectName("RequestWatchForm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    StatusLine = new QLabel(this);
    StatusLine->setObjectName("WatchStatus");
    StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Grid = new TResultGrid(watch.Results, this);
    Grid->setObjectName("WatchGrid");
    Grid->onIconChanged = [this](const QIcon& icon) { setWindowIcon(icon); };
    layout->addWidget(StatusLine);
    layout->addWidget(Grid, 1);
    resize(kInitialSize);
}

void TRequestWatchForm::ShowWatch(const QString& title) {
    setWindowTitle(title);
    StatusLine->setText(watch_.StatusText());
    Grid->SetStale(watch_.Stale());
}

void TRequestWatchForm::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClosed)
        onClosed();
}
