#pragma once

#include "transfer/register_grid.h"
#include "transfer/register_transfer.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableView;
class QToolButton;

// The register grid as the table view shows it: the header row as column headers, only the
// value column editable.
class TRegisterGridModel : public QAbstractTableModel {
public:
    explicit TRegisterGridModel(TRegisterGrid& grid) : grid_(grid) {}

    // Why a typed value was refused; the cell keeps the value it had.
    std::function<void(const QString&)> onRefusal;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void Refresh();

private:
    TRegisterGrid& grid_;
};

// What both register transfer windows share: the data file, the grid, start, length and slave,
// the two transfer buttons, the status bar with the progress of the blocks. A window adds its
// connection fields and makes the device of a transfer.
class TTransferForm : public QDialog, private TransferView {
public:
    explicit TTransferForm(QWidget* parent);
    ~TTransferForm() override;

    TRegisterGrid& Grid() { return grid_; }
    TRegisterTransfer& Transfer() { return transfer_; }
    QString StatusText() const;

    QLineEdit* FileEdit = nullptr;
    QToolButton* FileBrowseBtn = nullptr;
    QPushButton* LoadBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QTableView* RegistersWordSGrid = nullptr;
    QSpinBox* StartEdit = nullptr;
    QSpinBox* LengthEdit = nullptr;
    QSpinBox* SlaveAdrEdit = nullptr;
    QPushButton* FromPlcBtn = nullptr;
    QPushButton* ToPlcBtn = nullptr;
    QStatusBar* StatusBar = nullptr;
    QProgressBar* ProgressBar = nullptr;
    // The pause after every status text, so that each can be read.
    int StatusPauseMs = 200;

protected:
    // Builds the window; a window calls it from its constructor, once its own fields exist.
    void FormCreate();
    // The window's connection fields, placed in the rows above "Slave adr".
    virtual void AddConnectionFields(QGridLayout* rows) = 0;
    virtual void SetConnectionFieldsEnabled(bool enabled) = 0;
    // The device of one transfer, with the settings pinned as they are now; null when there is
    // none (the message has then been shown).
    virtual std::unique_ptr<TransferDevice> MakeDevice() = 0;
    virtual void LoadBtnClick();
    // Shows the grid again after the window changed it.
    void RefreshGrid();
    void ShowMessage(const QString& text) override;
    void ShowWarning(const QString& text) override;
    // A number field that refuses, and says why, what is outside its range.
    QSpinBox* SpinEdit(const QString& fieldName, int minimum, int maximum, int value,
                       const char* name);

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* BuildFilePanel();
    QWidget* BuildBlockPanel();
    void BuildGrid();
    void FromPlcBtnClick();
    void ToPlcBtnClick();
    void SaveBtnClick();
    void BrowseFile();
    void Run(TransferDirection direction);

    void ShowTransferStatus(const QString& text) override;
    void ShowProgress(int blocksDone, int blockCount) override;
    void TransferRunning(bool running, TransferDirection direction) override;
    void GridChanged() override;
    void CloseWindow() override;

    TRegisterGrid grid_;
    TRegisterTransfer transfer_{grid_, *this};
    TRegisterGridModel model_{grid_};
    QLabel* statusText_ = nullptr;
    QString fromPlcCaption_;
    QString toPlcCaption_;
    bool closeWhenDone_ = false;
};
