#pragma once
// The JSON reader and writer with declared records, free values and byte content.
#include "backend/json/api.hpp"
#include "backend/json/codec.hpp"
#include "backend/json/error.hpp"
#include "backend/json/record.hpp"
#include "backend/json/utf8.hpp"
#include "backend/json/value.hpp"
#include "backend/json/writer.hpp"
