#pragma once

#include "requests/model_grid_model.h"
#include "requests/request_models.h"

#include <QDialog>

class QPushButton;
class QTableView;

// `TModelForm`: the model window, where the user picks a model or deletes one with the Delete
// key. "Ok" (or a double click on a model) closes it with OK, its frame with Cancel.
class TModelForm : public QDialog {
public:
    TModelForm(TRequestModels& models, QWidget* parent = nullptr);

    QTableView* ModelDBGrid = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget* MainWindow() const;
    void FormShow();
    void FitGridColumns();
    void ShowCurrentModel();
    void ModelDBGridDblClick();
    void ModelDBGridKeyUp(int key);

    TRequestModels& models_;
    TModelGridModel gridModel_;
};
