#pragma once

#include <optional>
#include <string>
#include <string_view>

// A name as an SQL identifier: in double quotes, inner double quotes doubled,
// so a file name with a dot or a quote stays one name.
std::string QuoteIdentifier(std::string_view name);

// The refusal of a filter that is not a condition, with the reason.
std::string ConditionRefusal(std::string_view reason);

// Why a typed filter cannot be the condition of one WHERE by its shape alone:
// a ";" that would start a second statement, a closing bracket the text did
// not open (which would let it reach past the brackets it is put in), or a
// NUL. Quoted text, bracketed names and comments are skipped as SQL reads
// them. Empty when the shape is fine; whether it is valid SQL is the
// engine's to say.
std::optional<std::string> ConditionShapeRefusal(std::string_view condition);
