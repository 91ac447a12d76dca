#include "results/log_window_form.h"

#include "platform/translation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

TLogMemo::TLogMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Long frames stay on one line; both scroll bars reach every character.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TLogMemo::AppendLine(const QString& line) {
    gathered_.append(line);
    repaint_.Request();
}

void TLogMemo::RemoveFirstLine() {
    // The oldest line is in the document, unless all of it is dropped already.
    if (droppedShown_ < shownLines_)
        ++droppedShown_;
    else if (!gathered_.isEmpty())
        gathered_.removeFirst();
    repaint_.Request();
}

void TLogMemo::ClearLines() {
    gathered_.clear();
    droppedShown_ = 0;
    shownLines_ = 0;
    clear();
}

void TLogMemo::CoalesceWhile(std::function<bool()> busy) {
    repaint_.coalescing = std::move(busy);
}

void TLogMemo::FlushLines() {
    repaint_.Flush();
}

void TLogMemo::ShowGathered() {
    if (droppedShown_ > 0) {
        QTextCursor cursor(document()->firstBlock());
        // The lines with their line breaks; the last line has none.
        if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, droppedShown_))
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        shownLines_ -= droppedShown_;
        droppedShown_ = 0;
    }
    if (gathered_.isEmpty())
        return;
    // One paragraph per line, in one edit.
    appendPlainText(gathered_.join(u'\n'));
    shownLines_ += static_cast<int>(gathered_.size());
    gathered_.clear();
}

TLogWindow::TLogWindow(TLineLog& log, const QString& caption, const QString& memoLabel,
                       QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), log_(log) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(memoLabel, this);
    Memo = new TLogMemo(this);
    Memo->setObjectName("Memo");
    label->setBuddy(Memo);
    layout->addWidget(label);
    layout->addWidget(Memo, 1);

    ButtonRow = new QHBoxLayout;
    StayOnTopCB = new QCheckBox(Translate("Stay on top"), this);
    StayOnTopCB->setObjectName("StayOnTopCB");
    StayOnTopCB->setChecked(true);
    ClearBtn = new QPushButton(Translate("Clear"), this);
    ClearBtn->setObjectName("ClearBtn");
    ButtonRow->addWidget(StayOnTopCB);
    ButtonRow->addStretch(1);
    ButtonRow->addWidget(ClearBtn);
    layout->addLayout(ButtonRow);

    connect(StayOnTopCB, &QCheckBox::toggled, this, [this](bool on) { StayOnTopCBClick(on); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { log_.Clear(); });
    // The lines logged before the window existed.
    for (const QString& line : log_.Lines())
        Memo->AppendLine(line);
    log_.SetView(Memo);
}

TLogWindow::~TLogWindow() {
    log_.SetView(nullptr);
    log_.SetShown(false);
}

void TLogWindow::ShowWindow(bool shown) {
    if (!shown) {
        hide();
        return;
    }
    if (!placed_)
        CentreOnParent();
    show();
    raise();
    activateWindow();
}

void TLogWindow::CentreOnParent() {
    placed_ = true;
    if (!parentWidget())
        return;
    const QRect owner = parentWidget()->window()->frameGeometry();
    move(owner.center() - rect().center());
}

void TLogWindow::StayOnTopCBClick(bool checked) {
    // Changing a window flag hides the window; it comes back where it was.
    const bool visible = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, checked);
    if (visible) {
        move(place);
        show();
    }
}

void TLogWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window may grow in height only.
    setMaximumWidth(width());
    log_.SetShown(true);
}

void TLogWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimized window still counts as shown.
    if (!event->spontaneous())
        log_.SetShown(false);
}

void TLogWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClosed)
        onClosed();
}
