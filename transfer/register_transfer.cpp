#include "transfer/register_transfer.h"

#include "platform/translation.h"

#include <algorithm>

namespace {

constexpr int kAddressCount = 65536;
// The grid as a data file: the header row is line 1, the first register line 2.
constexpr int kFirstRegisterLine = 2;

QString AddressText(LaterText text, int address) {
    return Translate(text).replace(QStringLiteral("%d"), QString::number(address));
}

int BlockCount(int length, int blockSize) {
    return (length + blockSize - 1) / blockSize;
}

} // namespace

QString BlockRangeRefusal(int start, int length, int maxLength) {
    if (start < 0 || start >= kAddressCount)
        return Translate("The start address %1 is not from 0 to 65535").arg(start);
    if (length < 1 || length > maxLength)
        return Translate("The length %1 is not from 1 to %2").arg(length).arg(maxLength);
    if (start + length > kAddressCount)
        return Translate("%1 registers from address %2 run past address 65535")
            .arg(length)
            .arg(start);
    return {};
}

std::variant<SendPlan, QString> CheckSendGrid(const TRegisterGrid& grid) {
    const DataRows rows = grid.Rows();
    if (const QString refusal = RegisterLinesRefusal(rows, EmptyCells::Refused); !refusal.isEmpty())
        return refusal;
    SendPlan plan;
    plan.start = RegisterLabelAddress(rows[1][0]).value();
    const int count = grid.RowCount() - 1;
    if (const QString refusal = BlockRangeRefusal(plan.start, count, kAddressCount);
        !refusal.isEmpty())
        return Translate("Line %1: %2").arg(QString::number(kFirstRegisterLine), refusal);
    plan.values.reserve(static_cast<std::size_t>(count));
    // A negative value is the same 16-bit word as its unsigned form.
    for (int row = 1; row <= count; ++row)
        plan.values.push_back(
            static_cast<std::uint16_t>(RegisterValue(rows[row][1]).value() & 0xFFFF));
    return plan;
}

// Marks the transfer as running for the view and closes the connection at its end, however it
// ends.
class TRegisterTransfer::RunScope {
public:
    RunScope(TRegisterTransfer& transfer, TransferDevice& device, TransferDirection direction)
        : transfer_(transfer), device_(device), direction_(direction) {
        transfer_.running_ = true;
        transfer_.stopRequested_ = false;
        transfer_.view_.TransferRunning(true, direction_);
    }
    ~RunScope() {
        device_.Disconnect();
        transfer_.running_ = false;
        transfer_.view_.TransferRunning(false, direction_);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    TRegisterTransfer& transfer_;
    TransferDevice& device_;
    TransferDirection direction_;
};

bool TRegisterTransfer::Open(TransferDevice& device) {
    if (const QString connecting = device.ConnectingText(); !connecting.isEmpty())
        view_.ShowTransferStatus(connecting);
    if (device.Connect())
        return true;
    if (device.ConnectFailureIsMessage())
        view_.ShowMessage(device.ConnectFailureText());
    else
        view_.ShowTransferStatus(device.ConnectFailureText());
    return false;
}

void TRegisterTransfer::ShowAddress(LaterText text, int address) {
    view_.ShowTransferStatus(AddressText(text, address));
}

bool TRegisterTransfer::StopsBefore(int nextAddress) {
    if (!stopRequested_)
        return false;
    ShowAddress(TranslateLater("Stopped at address %d"), nextAddress);
    return true;
}

void TRegisterTransfer::FillRows(int firstRow, int address, std::span<const std::uint16_t> values,
                                 bool asSigned) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int row = firstRow + static_cast<int>(i);
        grid_.SetCell(0, row, TRegisterGrid::RegisterLabel(address + static_cast<int>(i)));
        grid_.SetCell(1, row, TRegisterGrid::ReadValueText(values[i], asSigned));
    }
    view_.GridChanged();
}

// A stopped read ends the grid after its last read row, so that the grid and a file saved from
// it hold what the device sent and no rows of a block never asked for.
void TRegisterTransfer::KeepRowsRead(int start, int rowsRead) {
    grid_.BuildRegisterRows(start, false, rowsRead);
    view_.GridChanged();
}

void TRegisterTransfer::RequestStop() {
    if (running_)
        stopRequested_ = true;
}

TransferOutcome TRegisterTransfer::FromPlcBtnClick(TransferDevice& device, int start, int length) {
    if (const QString refusal = BlockRangeRefusal(start, length, kMaxGetLength);
        !refusal.isEmpty()) {
        view_.ShowMessage(refusal);
        return TransferOutcome::Refused;
    }
    RunScope scope(*this, device, TransferDirection::FromPlc);
    // The grid changes only once the device is reached.
    if (!Open(device))
        return TransferOutcome::Failed;
    if (device.LabelsRowsFirst())
        grid_.BuildRegisterRows(start, true, length);
    else
        grid_.ResetRegisterRows(length + 1);
    view_.GridChanged();
    const int blockSize = device.ReadBlockSize();
    const int blockCount = BlockCount(length, blockSize);
    view_.ShowProgress(0, blockCount);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(blockSize));
    for (int block = 0; block < blockCount; ++block) {
        const int offset = block * blockSize;
        const int address = start + offset;
        const auto n = static_cast<std::size_t>(std::min(blockSize, length - offset));
        ShowAddress(TranslateLater("Reading address %d"), address);
        const std::span<std::uint16_t> read = std::span(values).first(n);
        if (!device.ReadBlock(static_cast<std::uint16_t>(address), read)) {
            ShowAddress(TranslateLater("Error in reading address %d !"), address);
            return TransferOutcome::Failed;
        }
        FillRows(offset + 1, address, read, device.ReadsSigned());
        view_.ShowProgress(block + 1, blockCount);
        if (block + 1 < blockCount && StopsBefore(address + blockSize)) {
            KeepRowsRead(start, offset + static_cast<int>(n));
            return TransferOutcome::Stopped;
        }
    }
    view_.ShowTransferStatus(Translate("Get from plc terminated"));
    if (device.ClosesWhenDone())
        view_.CloseWindow();
    return TransferOutcome::Terminated;
}

TransferOutcome TRegisterTransfer::ToPlcBtnClick(TransferDevice& device) {
    const std::variant<SendPlan, QString> checked = CheckSendGrid(grid_);
    if (const QString* refusal = std::get_if<QString>(&checked)) {
        view_.ShowMessage(*refusal);
        return TransferOutcome::Refused;
    }
    const SendPlan& plan = std::get<SendPlan>(checked);
    RunScope scope(*this, device, TransferDirection::ToPlc);
    if (!Open(device))
        return TransferOutcome::Failed;
    const int length = static_cast<int>(plan.values.size());
    const int blockSize = device.WriteBlockSize();
    const int blockCount = BlockCount(length, blockSize);
    view_.ShowProgress(0, blockCount);
    for (int block = 0; block < blockCount; ++block) {
        const int offset = block * blockSize;
        const int address = plan.start + offset;
        const auto n = static_cast<std::size_t>(std::min(blockSize, length - offset));
        ShowAddress(TranslateLater("Writing address %d"), address);
        const auto values = std::span(plan.values).subspan(static_cast<std::size_t>(offset), n);
        if (!device.WriteBlock(static_cast<std::uint16_t>(address), values)) {
            ShowAddress(TranslateLater("Error in writing address %d !"), address);
            return TransferOutcome::Failed;
        }
        view_.ShowProgress(block + 1, blockCount);
        if (block + 1 < blockCount && StopsBefore(address + blockSize))
            return TransferOutcome::Stopped;
    }
    view_.ShowTransferStatus(Translate("Send to plc terminated"));
    if (device.ClosesWhenDone())
        view_.CloseWindow();
    return TransferOutcome::Terminated;
}

bool TRegisterTransfer::SaveBtnClick(const QString& fileEditText) {
    if (fileEditText.isEmpty())
        return false;
    try {
        WriteDataFile(DataFileName(fileEditText), grid_.Rows());
    } catch (const DataFileError& error) {
        view_.ShowMessage(QString::fromUtf8(error.what()));
        return false;
    }
    view_.ShowTransferStatus(Translate("Save terminated"));
    return true;
}

bool TRegisterTransfer::LoadBtnClick(const QString& fileEditText) {
    if (fileEditText.isEmpty())
        return false;
    DataFileContent file;
    try {
        file = ReadDataFile(DataFileName(fileEditText));
    } catch (const DataFileError& error) {
        view_.ShowMessage(QString::fromUtf8(error.what()));
        return false;
    }
    grid_.SetRows(file.rows);
    view_.GridChanged();
    view_.ShowTransferStatus(Translate("Load terminated"));
    if (!file.warning.isEmpty())
        view_.ShowWarning(file.warning);
    return true;
}

std::optional<int> TRegisterTransfer::LoadedStart() const {
    if (grid_.RowCount() < 2)
        return std::nullopt;
    return RegisterLabelAddress(grid_.Cell(0, 1));
}
