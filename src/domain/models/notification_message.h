/*
 * Models an in-app notification as a plain record whose members can each be empty, plus a table,
 * fields(), that pairs each member with its text key. Code that walks this table can handle the
 * record without naming its members. A member added to the struct alone still compiles but stays
 * out of the table, so it needs an entry in fields() too.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// An in-app notification to one user; tapping it opens `route`.
// No copy operation: it is changed in place.
struct NotificationMessage {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::string> label;
  record::Opt<std::string> subtitle;
  record::Opt<std::string> title;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> type;
  record::Opt<std::int64_t> userId;
  record::Opt<std::int64_t> senderId;
  // Empty, false and true are three distinct states for see and opened. A bare test of the member
  // asks only whether a value is present, so a stored false passes it; read the value itself.
  record::Opt<bool> see;
  record::Opt<bool> opened;
  record::Opt<std::string> route;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = "NotificationMessage";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &NotificationMessage::id),
        field("apiObjetId", &NotificationMessage::apiObjetId),
        field("label", &NotificationMessage::label),
        field("subtitle", &NotificationMessage::subtitle),
        field("title", &NotificationMessage::title),
        field("structureId", &NotificationMessage::structureId),
        field("type", &NotificationMessage::type),
        field("userId", &NotificationMessage::userId),
        field("senderId", &NotificationMessage::senderId),
        field("see", &NotificationMessage::see),
        field("opened", &NotificationMessage::opened),
        field("route", &NotificationMessage::route),
        field("deleteAt", &NotificationMessage::deleteAt),
        field("createAt", &NotificationMessage::createAt),
        field("updateAt", &NotificationMessage::updateAt),
    };
  }
};

}  // namespace zelvora
