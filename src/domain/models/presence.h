/*
 * Models a day of attendance as a record whose members can each be empty. fields() pairs every
 * member with its text key, copyFields() names those that a copy may replace, and afterFromJson()
 * repairs a record in place once it has been read. A new member needs an entry in fields(), and
 * one in copyFields() if copies should be able to change it.
 */
#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// One user's attendance on one day: check-in, check-out, last known position
// and hours worked.
struct Presence {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::int64_t> userAccountId;
  record::Opt<std::int64_t> dayId;
  record::Opt<double> heureCumuleDuJour;
  record::Opt<double> heureCumuleDuMois;
  record::Opt<double> heureAbsence;
  record::Opt<std::string> checkInAdresse;
  record::Opt<std::string> checkOutAdresse;
  // The address, latitude and longitude form one position, and afterFromJson() gives each a
  // default. On a record read from JSON, a position of 0.0, 0.0 with an empty address can
  // therefore mean that none was sent.
  record::Opt<std::string> currentAdresse;
  record::Opt<double> currentLatitude;
  record::Opt<double> currentLongitude;
  record::Opt<DateTime> checkInAt;
  record::Opt<DateTime> checkOutAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = "Presence";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &Presence::id),
        field("apiObjetId", &Presence::apiObjetId),
        field("structureId", &Presence::structureId),
        field("userAccountId", &Presence::userAccountId),
        field("dayId", &Presence::dayId),
        field("heureCumuleDuJour", &Presence::heureCumuleDuJour),
        field("heureCumuleDuMois", &Presence::heureCumuleDuMois),
        field("heureAbsence", &Presence::heureAbsence),
        field("checkInAdresse", &Presence::checkInAdresse),
        field("checkOutAdresse", &Presence::checkOutAdresse),
        field("currentAdresse", &Presence::currentAdresse),
        field("currentLatitude", &Presence::currentLatitude),
        field("currentLongitude", &Presence::currentLongitude),
        field("checkInAt", &Presence::checkInAt),
        field("checkOutAt", &Presence::checkOutAt),
        field("createAt", &Presence::createAt),
        field("updateAt", &Presence::updateAt),
        field("deleteAt", &Presence::deleteAt),
    };
  }

  // heureAbsence, updateAt and deleteAt are always the receiver's.
  static constexpr auto copyFields() {
    // The id is in this list, unlike in Structure and UserAccount, so a copy can take another
    // identity. A member left out compiles without complaint and simply keeps the source's value.
    return std::tuple{&Presence::id,
                      &Presence::apiObjetId,
                      &Presence::structureId,
                      &Presence::userAccountId,
                      &Presence::dayId,
                      &Presence::heureCumuleDuJour,
                      &Presence::heureCumuleDuMois,
                      &Presence::checkInAdresse,
                      &Presence::checkOutAdresse,
                      &Presence::currentAdresse,
                      &Presence::currentLatitude,
                      &Presence::currentLongitude,
                      &Presence::checkInAt,
                      &Presence::checkOutAt,
                      &Presence::createAt};
  }

  // The backend may leave out the current position: it reads as the empty
  // address at 0.0, 0.0.
  static void afterFromJson(Presence& p) {
    // Each part is tested by itself and a received value is kept: a latitude of 4.5 that comes
    // without a longitude ends up as 4.5, 0.0. The tests ask for presence, not value, so a
    // received 0.0 or empty address is left as it is.
    if (!p.currentAdresse) p.currentAdresse = std::string();
    if (!p.currentLatitude) p.currentLatitude = 0.0;
    if (!p.currentLongitude) p.currentLongitude = 0.0;
  }
};

}  // namespace zelvora
