#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/objectdb/collection_codec.h"
#include "platform/objectdb/collection_core.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/query.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/record_writer.h"
#include "platform/objectdb/transaction.h"

namespace zelvora::objectdb {

// The typed view of a collection of records T, through the codec its schema
// was given. A small handle, valid while the database is open.
//
// Every operation taking a transaction runs inside it; the ones without open
// their own (a write commits at once; a read joins the open write
// transaction if there is one). A write that fails (codec, format limit,
// unique index, LMDB) marks its transaction failed: nothing of it since the
// transaction last committed is stored.
template <class T>
class Collection {
 public:
  Collection(CollectionCore& core, const CollectionCodec<T>& codec)
      : core_(&core), codec_(&codec) {}

  const std::string& name() const { return core_->name(); }
  CollectionCore& core() const { return *core_; }

  // Inserts or replaces by id; a record without id (kAutoIncrement) gets the
  // next free id. The record is given its stored id; returns it.
  std::int64_t put(WriteTxn& txn, T& record) {
    T* one[] = {&record};
    return putAll(txn, one).front();
  }
  std::int64_t put(T& record) {
    return core_->db().write([&](WriteTxn& txn) { return put(txn, record); });
  }

  // The same for a range of records, or of pointers to records, in one
  // buffer sized by the sum of the estimates. Returns the ids in order.
  // Records already stored as they are (a pull of unchanged records) are
  // compared with their stored objects and left: nothing is serialised or
  // written for them. A record whose stored form would pass the format's
  // limits throws LimitError before anything is written, and the transaction
  // goes on as it was.
  template <class Range>
  std::vector<std::int64_t> putAll(WriteTxn& txn, Range&& records) {
    std::vector<std::int64_t> ids;
    bool writing = false;
    try {
      const OffsetsTable& offsets = core_->offsets();
      const EmbeddedOffsets& embedded = core_->embeddedOffsets();
      std::vector<T*> all;
      std::vector<std::int64_t> given;
      for (auto& e : records) {
        all.push_back(&recordOf(e));
        given.push_back(codec_->getId(*all.back()));
      }
      std::vector<char> kept;
      if (codec_->storedAs) {
        kept = core_->storedAlready(txn, given, [&](std::size_t i, const RecordReader& stored) {
          return codec_->storedAs(*all[i], stored, offsets, embedded);
        });
      }
      auto written = [&](std::size_t i) { return kept.empty() || !kept[i]; };
      std::size_t total = 0, n = 0;
      for (std::size_t i = 0; i < all.size(); ++i) {
        if (!written(i)) continue;
        const std::int64_t estimate = codec_->estimateSize(*all[i], offsets, embedded);
        if (estimate < std::int64_t(offsets.staticSize())) {
          throw ObjectDbError("Size estimate below the static size in \"" + name() + "\"");
        }
        total += std::size_t(estimate);
        ++n;
      }
      std::vector<std::int64_t> stored;
      if (n) {
        std::byte* area = core_->writeArea(total);
        std::vector<CollectionCore::Pending> pending;
        pending.reserve(n);
        std::size_t pos = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
          if (!written(i)) continue;
          const T& r = *all[i];
          RecordWriter writer(area + pos, total - pos, offsets.staticSize());
          codec_->serialize(r, writer, offsets, embedded);
          pending.push_back({given[i], pos, writer.length()});
          pos += writer.length();
        }
        writing = true;
        core_->storeAll(txn, area, pending, stored);
      }
      ids.reserve(all.size());
      for (std::size_t i = 0, s = 0; i < all.size(); ++i) {
        ids.push_back(written(i) ? stored[s++] : given[i]);
        if (codec_->attach) codec_->attach(*core_, ids.back(), *all[i]);
      }
    } catch (const LimitError&) {
      if (writing) txn.markFailed();
      core_->releaseWriteArea();
      throw;
    } catch (...) {
      txn.markFailed();
      core_->releaseWriteArea();
      throw;
    }
    core_->releaseWriteArea();
    return ids;
  }
  template <class Range>
  std::vector<std::int64_t> putAll(Range&& records) {
    return core_->db().write([&](WriteTxn& txn) { return putAll(txn, records); });
  }

  // Nothing for a record that does not decode (left out, see ObjectDb::leaveOut).
  std::optional<T> get(const Txn& txn, std::int64_t id) const {
    auto bytes = core_->getBytes(txn, id);
    if (!bytes) return std::nullopt;
    std::optional<T> record;
    core_->decodes(id, [&] { record.emplace(build(id, *bytes)); });
    return record;
  }
  std::optional<T> get(std::int64_t id) const {
    return core_->db().read([&](const Txn& txn) { return get(txn, id); });
  }

  // Every record, in object id order.
  std::vector<T> getAll(const Txn& txn) const { return query().findAll(txn); }
  std::vector<T> getAll() const { return query().findAll(); }

  bool remove(WriteTxn& txn, std::int64_t id) { return core_->remove(txn, id); }
  bool remove(std::int64_t id) {
    return core_->db().write([&](WriteTxn& txn) { return remove(txn, id); });
  }
  std::size_t removeAll(WriteTxn& txn, std::span<const std::int64_t> ids) {
    return core_->removeAll(txn, ids);
  }
  void clear(WriteTxn& txn) { core_->clear(txn); }
  void clear() {
    core_->db().write([&](WriteTxn& txn) { clear(txn); });
  }

  std::size_t count(const Txn& txn) const { return core_->count(txn); }
  std::size_t count() const {
    return core_->db().read([&](const Txn& txn) { return count(txn); });
  }
  std::uint64_t sizeInBytes(const Txn& txn, bool includeIndexes = true) const {
    return core_->sizeInBytes(txn, includeIndexes);
  }
  std::uint64_t sizeInBytes(bool includeIndexes = true) const {
    return core_->db().read([&](const Txn& txn) { return sizeInBytes(txn, includeIndexes); });
  }

  // The value of one property of a stored record through deserializeProp;
  // nullopt when no record has the id, or when its object does not decode.
  std::optional<PropertyValue> readProperty(const Txn& txn, std::int64_t id,
                                            std::string_view property) const {
    const PropertyLayout* p = core_->property(property);
    if (!p) throw ObjectDbError("Unknown property \"" + std::string(property) + "\"");
    auto bytes = core_->getBytes(txn, id);
    if (!bytes) return std::nullopt;
    std::optional<PropertyValue> value;
    core_->decodes(id, [&] {
      value.emplace(codec_->deserializeProp(RecordReader::ownBytes(*bytes), p->id, p->slot,
                                            core_->embeddedOffsets()));
    });
    return value;
  }

  Query<T> query() const { return Query<T>(*core_, *codec_); }

 private:
  template <class E>
  static T& recordOf(E& e) {
    if constexpr (std::is_same_v<std::remove_cvref_t<E>, T>) {
      return e;
    } else {
      return *e;
    }
  }
  T build(std::int64_t id, std::span<const std::byte> bytes) const {
    const RecordReader reader = RecordReader::ownBytes(bytes);
    T record = codec_->deserialize(id, reader, core_->offsets(), core_->embeddedOffsets());
    if (codec_->attach) codec_->attach(*core_, id, record);
    return record;
  }

  CollectionCore* core_;
  const CollectionCodec<T>* codec_;
};

template <class T>
Collection<T> ObjectDb::collection(std::string_view name) {
  CollectionCore& core = collectionCore(name);
  return Collection<T>(core, core.codecFor<T>());
}

template <class T>
Collection<T> ObjectDb::collection() {
  CollectionCore& core = collectionCore(std::type_index(typeid(T)));
  return Collection<T>(core, core.codecFor<T>());
}

}  // namespace zelvora::objectdb
