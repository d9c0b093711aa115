#pragma once
// Entry editor of the catalogue levels and of the known faults: one upper-case text
// field. It validates only; the action that opened it stores the entry it returns.
// "Sauvegarder | Ajouter" stores the entry at once through the action's callback and
// starts a new, empty one in the same list.
#include "catalogue/Catalogue.h"
#include "catalogue/ui/EditorChrome.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zud::catalogue::ui {

class Tfrm_EditMachine : public EditorDialog {
    Q_OBJECT
public:
    // Stores the entry being edited (no journal entry); returns the outcome.
    using SaveNow = std::function<Outcome(const QString &text, bool isNew, const QString &openingValue)>;

    explicit Tfrm_EditMachine(QWidget *parent = nullptr);

    // Sets the editor up for list `kind`: a new entry starting with `text` (empty, or what
    // the caller typed) or an existing one whose stored text is `text`.
    void prepare(int kind, bool isNew, const QString &text);
    void setSaveNow(SaveNow save) { saveNow_ = std::move(save); }

    int kind() const { return kind_; }
    QString text() const;

    void btn_SaveADDClick() override;

private:
    bool validate() override { return checkText(field_, kind_); }
    void applyMode();

    QLabel *label_;
    QLineEdit *field_;
    QPushButton *ok_;
    int kind_ = 0;
    SaveNow saveNow_;
};

} // namespace zud::catalogue::ui
