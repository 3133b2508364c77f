#pragma once
// The JSON reader and writer: declared records, free values and byte content.
//
// Reading: from_text (a reply decoded as UTF-8; failures with their position),
// from_bytes (a reply's raw bytes; invalid UTF-8 in a string fails),
// from_value / from_argument (page arguments; no position, array surplus as
// "invalid length N, expected fewer elements in array"), parse_value.
// Writing: to_json, compact, records in declaration order.
#include "backend/json/api.hpp"
#include "backend/json/codec.hpp"
#include "backend/json/error.hpp"
#include "backend/json/record.hpp"
#include "backend/json/utf8.hpp"
#include "backend/json/value.hpp"
#include "backend/json/writer.hpp"
