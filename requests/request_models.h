#pragma once

#include "requests/request_editor.h"
#include "requests/request_table.h"

#include <QString>
#include <optional>

// The request models: templates of a function with its address, length, value, byte swap,
// name and row names, and the parameters and typed write of its function, kept in the model
// file across runs.
class TRequestModels {
public:
    // `filePath`: "Corvanel.mod" of the folder that was current when the program started.
    explicit TRequestModels(QString filePath) : filePath_(std::move(filePath)) {}

    // Loads the model file at start-up; a missing file gives no models. A file that cannot be
    // read whole gives no models either, and is then never written over (`ReadError`).
    void Open();
    const QString& FilePath() const { return filePath_; }
    // Why the model file could not be read at start-up.
    const std::optional<QString>& ReadError() const { return readError_; }
    // What the reader of the model file warned of at start-up; empty when nothing.
    const QString& ReadWarning() const { return readWarning_; }

    // `SaveModelBtnClick`: the editor's settings as a new model in front of the current one,
    // which it becomes, written to the model file at once (`Store`).
    std::optional<QString> SaveModel(const TRequestEditor& editor, const QString& name);
    // Fills the editor from the current model; the editor's device stays as it is. False, and
    // the editor unchanged, when there is no model.
    bool LoadModel(TRequestEditor& editor) const;
    // The Delete key of the model window: the current model goes at once, from the file too.
    std::optional<QString> DeleteCurrent();

    // Writes the whole file anew, atomically, so that no saved model waits for a normal exit.
    // Why not when it could not: a file not read at start-up is never written over; a failed
    // write is tried again at closing.
    std::optional<QString> Store();
    // A save or delete the model file has not taken yet.
    bool Unsaved() const { return changed_; }

    TRequestTable DatabaseModel;

private:
    QString filePath_;
    std::optional<QString> readError_;
    QString readWarning_;
    bool changed_ = false;
};

// The editor's fields from a model record. A `FUNCTION` without its "mbfc" prefix is read with
// it added; one that still names no function keeps the editor's function.
void LoadModelIntoEditor(const TRequestRecord& model, TRequestEditor& editor);
TRequestRecord ModelFromEditor(const TRequestEditor& editor, const QString& name);
