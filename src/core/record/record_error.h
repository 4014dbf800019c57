#pragma once

#include <stdexcept>

namespace zelvora::record {

// A record that cannot be read from JSON or from a map, or written to JSON.
class RecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class RecordReadError : public RecordError {
 public:
  using RecordError::RecordError;
};
class RecordWriteError : public RecordError {
 public:
  using RecordError::RecordError;
};
class RecordMapError : public RecordError {
 public:
  using RecordError::RecordError;
};

}  // namespace zelvora::record
