#pragma once
// The price list of works and services (Liste_traveaux): one description, unique
// over the whole list, and four amounts in cents: the prices for resellers,
// companies and end clients, and the shop's cost.
#include "catalogue/Catalogue.h"
#include "storage/Money.h"

namespace zud::catalogue {

inline constexpr int kWorkDescriptionWidth = 60;

struct Work {
    qint64 id = 0;
    QString description;
    Money prixRev;                  // Prix_cRev: reseller accounts
    Money prixSoc;                  // Prix_cSoc: company accounts
    Money prixFinal;                // Prix_cFinal: end clients
    std::optional<Money> prixFrais; // PrixFrais: the shop's cost; empty when never typed
    // The cost as every total uses it: an empty cost counts as 0.
    Money frais() const { return prixFrais.value_or(Money()); }
};

// The price charged for `work` to an account of type `typeClient`: 0 reseller,
// 1 company, 2 end client. Suppliers (3) and unknown types have no price: the
// recorded work keeps an empty price, which counts as 0 in the totals.
std::optional<Money> priceForAccountType(const Work &work, int typeClient);

// Result columns of Works::list(), in order (checked at each load).
namespace workCol {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList({{"id_trave", K::Int},
                                                     {"description", K::Text},
                                                     {"Prix_cRev", K::Int},
                                                     {"Prix_cSoc", K::Int},
                                                     {"Prix_cFinal", K::Int},
                                                     {"PrixFrais", K::Int}});
inline constexpr int id_trave = columns.at("id_trave"), description = columns.at("description"),
                     Prix_cRev = columns.at("Prix_cRev"), Prix_cSoc = columns.at("Prix_cSoc"),
                     Prix_cFinal = columns.at("Prix_cFinal"), PrixFrais = columns.at("PrixFrais");
} // namespace workCol

class Works {
public:
    explicit Works(shell::Session &session) : session_(session) {}

    // Every work by key. Result columns: 0 id_trave, 1 description (Text), 2 Prix_cRev,
    // 3 Prix_cSoc, 4 Prix_cFinal, 5 PrixFrais (Int cents; null when empty).
    storage::RowSet list() const;
    std::optional<Work> work(qint64 id) const;

    // Same rule as the catalogue: trimmed, upper case, unique over the whole list.
    Outcome checkDescription(const QString &text, bool isNew, const QString &openingValue = QString()) const;

    // The four amounts may not be negative nor past Money::kMax: zud::AmountError, nothing
    // written.
    // Stores a new work (description normalised); sets work.id.
    Outcome add(Work &work, bool journal);
    // Stores `work` over the row with its id; `openingValue` is the description it had
    // when the editor opened.
    Outcome modify(const Work &work, const QString &openingValue, bool journal);
    // Deletes the work and journals it; false when it no longer exists.
    bool remove(qint64 id);

private:
    shell::Session &session_;
};

} // namespace zud::catalogue
