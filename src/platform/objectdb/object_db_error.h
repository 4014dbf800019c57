#pragma once

#include <stdexcept>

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
