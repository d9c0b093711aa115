#pragma once
// Editor of one work of the price list: its description (upper case) and its four
// amounts. It validates only; the action that opened it stores the work it returns.
// "Sauvegarder | Ajouter " stores the work at once and starts a new one.
#include "catalogue/Works.h"
#include "catalogue/ui/EditorChrome.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace zud::ui {
class MoneyEdit;
}

namespace zud::catalogue::ui {

using zud::ui::MoneyEdit;

class Tfrm_EditTravAndService : public EditorDialog {
    Q_OBJECT
public:
    using SaveNow = std::function<Outcome(Work &work, bool isNew, const QString &openingValue)>;

    explicit Tfrm_EditTravAndService(QWidget *parent = nullptr);

    // A new work (prices 0, cost empty, description `work.description`, possibly empty)
    // or an existing one.
    void prepare(const Work &work, bool isNew);
    void setSaveNow(SaveNow save) { saveNow_ = std::move(save); }

    // The work as the fields hold it (id of the edited work, 0 for a new one).
    Work work() const;

    void btn_SaveADDClick() override;

private:
    // The description, then the four amounts (a refused one is said under its field).
    bool validate() override;
    void startNew();

    QLineEdit *description_;
    MoneyEdit *prixRev_;
    MoneyEdit *prixSoc_;
    MoneyEdit *prixFinal_;
    MoneyEdit *frais_;
    qint64 id_ = 0;
    SaveNow saveNow_;
};

} // namespace zud::catalogue::ui
