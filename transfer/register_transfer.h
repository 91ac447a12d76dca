#pragma once

#include "platform/translation.h"
#include "transfer/register_grid.h"
#include "transfer/transfer_device.h"

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

enum class TransferDirection { FromPlc, ToPlc };

// How a transfer ended: with its "terminated" text, on an error (no connection, a failed
// block), by "Stop", or refused before anything was sent.
enum class TransferOutcome { Terminated, Failed, Stopped, Refused };

// What a transfer shows. The window puts texts into its status bar and lets pending events run
// (so "Stop" is seen); the command line prints them.
class TransferView {
public:
    virtual ~TransferView() = default;
    virtual void ShowTransferStatus(const QString& text) = 0;
    virtual void ShowProgress(int blocksDone, int blockCount) = 0;
    // Locks the inputs while a transfer runs; the running button becomes "Stop".
    virtual void TransferRunning(bool running, TransferDirection direction) = 0;
    virtual void GridChanged() = 0;
    virtual void ShowMessage(const QString& text) = 0;
    // What a load did that the user should know of; the load went through.
    virtual void ShowWarning(const QString& text) = 0;
    virtual void CloseWindow() = 0;
};

// What "Send to plc" writes: the checked values of the grid, taken when it starts.
struct SendPlan {
    int start = 0;
    std::vector<std::uint16_t> values;
};

// The plan of the grid, or the message that refuses it naming the first bad line of the grid as
// a data file (the header is line 1): a label that is no address or does not follow the one
// before it, a value cell that is not wholly an integer from -32768 to 65535, a block running
// past address 65535.
std::variant<SendPlan, QString> CheckSendGrid(const TRegisterGrid& grid);

// The longest block "Get from plc" reads, as its length field allows.
inline constexpr int kMaxGetLength = 32768;

// A refusal of a block of `length` registers from `start`: a start or length out of range, or
// a block that runs past address 65535. Empty when the block fits.
QString BlockRangeRefusal(int start, int length, int maxLength);

// "Get from plc", "Send to plc", "Save" and "Load" of a register grid, over any device.
class TRegisterTransfer {
public:
    TRegisterTransfer(TRegisterGrid& grid, TransferView& view) : grid_(grid), view_(view) {}

    TransferOutcome FromPlcBtnClick(TransferDevice& device, int start, int length);
    TransferOutcome ToPlcBtnClick(TransferDevice& device);
    // Ends the running transfer after its current block.
    void RequestStop();
    bool Running() const { return running_; }

    // An empty file name does nothing and returns false. A file that cannot be written or is
    // refused is shown as a message and leaves the grid as it was; a loaded file's warning is
    // shown after the load's status.
    bool SaveBtnClick(const QString& fileEditText);
    bool LoadBtnClick(const QString& fileEditText);
    // The start address of the loaded block, when row 1 has a label that gives one.
    std::optional<int> LoadedStart() const;

private:
    class RunScope;

    bool Open(TransferDevice& device);
    void ShowAddress(LaterText text, int address);
    bool StopsBefore(int nextAddress);
    void KeepRowsRead(int start, int rowsRead);
    void FillRows(int firstRow, int address, std::span<const std::uint16_t> values, bool asSigned);

    TRegisterGrid& grid_;
    TransferView& view_;
    bool running_ = false;
    bool stopRequested_ = false;
};
