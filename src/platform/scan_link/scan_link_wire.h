#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvora::scan_link {

// What the phone and the desktop say to each other: a GET of "/" with the
// query below, answered with a plain text body.
inline constexpr std::string_view kAccountParam = "apiObjectId";
inline constexpr std::string_view kCodeParam = "codeBar";
inline constexpr std::string_view kCodeAddParam = "codeBarAdd";
// The code the phone sends while it looks for the desktop; never handed on
// as a scanned code.
inline constexpr std::string_view kProbeWord = "appairer";
inline constexpr std::string_view kContentType = "text/plain; charset=utf-8";
inline constexpr std::string_view kRefusalText =
    "Vous ne pouvez pas scanner les elements d'une structure autre que la votre";

using Query = std::vector<std::pair<std::string, std::string>>;

// The value of the last `key` of the query, or nullptr.
const std::string* queryValue(const Query& query, std::string_view key);

// Equal texts, in a time that depends on their lengths only, never on where
// they differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

// The query as a console line shows it, "{apiObjectId: ***, codeBar: 123}":
// the value of an account key (any spelling of apiObjectId or apiObjetId) and
// every occurrence of `accountCode` under any key are written "***".
std::string queryLogText(const Query& query, std::string_view accountCode = {});

}  // namespace zelvora::scan_link
