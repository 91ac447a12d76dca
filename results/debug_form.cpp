#include "results/debug_form.h"

#include "platform/translation.h"

#include <QCheckBox>
#include <QHBoxLayout>

TDebugForm::TDebugForm(TFrameLog& frameLog, QWidget* parent)
    : TLogWindow(frameLog.Log(), Translate("Debug"), Translate("Request"), parent) {
    setObjectName("DebugForm");
    RequestMemo = Memo;
    RequestMemo->setObjectName("RequestMemo");
    HexCB = new QCheckBox(Translate("Hexadecimal"), this);
    HexCB->setObjectName("HexCB");
    HexCB->setChecked(frameLog.Hexadecimal());
    ButtonRow->insertWidget(1, HexCB);
    connect(HexCB, &QCheckBox::toggled, this,
            [&frameLog](bool checked) { frameLog.SetHexadecimal(checked); });
    // The lines of a short request and its answer, with their device and request, fit
    // without scrolling.
    resize(800, 320);
}
