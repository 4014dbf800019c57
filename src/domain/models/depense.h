#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/embedded/user_account_embedded.h"
#include "domain/models/ennum/demande_depense_state.h"
#include "domain/models/ennum/depense_type.h"
#include "domain/models/ennum/recurrence_period.h"

namespace zelvora {

// An expense, or a request for one, of a structure: who asked, who decided,
// its state and recurrence, and the order it comes from when there is one.
struct Depense {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::int64_t> commandeId;
  record::Opt<std::int64_t> neededByAccountId;
  record::Opt<std::int64_t> validateByAccountId;
  record::Ref<UserAccountEmbedded> neededBy;
  record::Ref<UserAccountEmbedded> validateBy;
  record::Opt<std::string> label;
  record::Opt<std::string> commentaire;
  record::Opt<DepenseType> depenseType;
  record::Opt<DemandeDepenseState> depenseState;
  record::Opt<RecurrencePeriod> recurrencePeriod;
  // True once the recurring-expense step has made this expense's repeat.
  record::Opt<bool> alreadyDuplicate;
  record::Opt<double> sommeDepense;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = "Depense";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &Depense::id),
        field("apiObjetId", &Depense::apiObjetId),
        field("structureId", &Depense::structureId),
        field("commandeId", &Depense::commandeId),
        field("neededByAccountId", &Depense::neededByAccountId),
        field("validateByAccountId", &Depense::validateByAccountId),
        field("neededBy", &Depense::neededBy),
        field("validateBy", &Depense::validateBy),
        field("label", &Depense::label),
        field("commentaire", &Depense::commentaire),
        field("depenseType", &Depense::depenseType),
        field("depenseState", &Depense::depenseState),
        field("recurrencePeriod", &Depense::recurrencePeriod),
        field("alreadyDuplicate", &Depense::alreadyDuplicate),
        field("sommeDepense", &Depense::sommeDepense),
        field("deleteAt", &Depense::deleteAt),
        field("createAt", &Depense::createAt),
        field("updateAt", &Depense::updateAt),
    };
  }

  // The amount, parties, label, comment and recurrence never change through a copy.
  static constexpr auto copyFields() {
    return std::tuple{&Depense::alreadyDuplicate, &Depense::createAt, &Depense::depenseState,
                      &Depense::depenseType, &Depense::structureId};
  }
};

}  // namespace zelvora
