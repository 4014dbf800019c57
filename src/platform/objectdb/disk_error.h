#pragma once

#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb {

// The disk that holds the database has no space left.
class DiskFullError : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

// The database's folder or files cannot be written: a read-only disk or missing rights.
class ReadOnlyError : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

}  // namespace zelvora::objectdb
