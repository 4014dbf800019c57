#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace zelvora::objectdb {

// Every error of the object database carries a message text.
class ObjectDbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stored object whose slots, offsets, lengths or counts reach outside its bytes.
class RangeError : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

// A stored text that is not valid UTF-8.
class FormatError : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

// A stored record that does not decode (its bytes read out of range, or a
// malformed text), named by its collection and object id. The record is left
// out wherever records are read; only the check of every stored record
// (ObjectDb::checkRecords) throws it. Nothing else of the store is wrong.
class RecordDecodeError : public FormatError {
 public:
  RecordDecodeError(std::string collection, std::int64_t id, const std::string& why)
      : RecordDecodeError("Record " + std::to_string(id) + " of \"" + collection +
                              "\" does not decode: " + why,
                          collection, id) {}
  const std::string& collection() const { return collection_; }
  std::int64_t id() const { return id_; }

 protected:
  RecordDecodeError(const std::string& message, const std::string& collection, std::int64_t id)
      : FormatError(message), collection_(collection), id_(id) {}

 private:
  std::string collection_;
  std::int64_t id_;
};

// The id table or an index of a collection that does not match its records
// (id 0: no record named). They are derived from the records, and rebuilt from
// them (ObjectDb::mendEntries): like a record that does not decode, a reason
// to leave records out until then, never to refuse the store. Only the check
// of every stored record throws it.
class EntriesMismatchError : public RecordDecodeError {
 public:
  EntriesMismatchError(const std::string& collection, std::size_t wrong)
      : RecordDecodeError("The entries of \"" + collection + "\" do not match its records (" +
                              std::to_string(wrong) + " differ)",
                          collection, 0) {}
};

// The file's catalogue (its metadata, the names of its databases, a stored layout) damaged
// beyond what the file shows for certain: a source of records could be read wrongly or taken
// as empty, so the file is refused, never read so.
class CatalogueError : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

// A write that would pass the limits of the stored-object format.
class LimitError : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

// A second object with the value of a unique index.
class UniqueViolation : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

}  // namespace zelvora::objectdb
