/*
 * Counts live scopes in one shared counter; active() holds until the last ends.
 */
#include "core/store_only_reads.h"

namespace zelvora {
namespace {

int depth = 0;

}  // namespace

StoreOnlyReads::StoreOnlyReads() { ++depth; }

StoreOnlyReads::~StoreOnlyReads() { --depth; }

bool StoreOnlyReads::active() { return depth > 0; }

}  // namespace zelvora
