#pragma once

#include "checks/expectation.h"
#include "requests/request_editor.h"

#include <variant>

// The request editor's expectation fields: read from a record as stored, so that one the checks
// cannot read shows as it stands and "Ok" names what is wrong with it.

TExpectationFields ExpectationFieldsOf(const TRequestRecord& record);

// The expectations the fields hold for a request of `function` (a position) reading `length`
// items, or the first refusal with the field it concerns: a line that is no expectation (with
// its number), a number that is none or out of its range, and whatever ExpectationError
// refuses. Blank lines are skipped.
std::variant<RequestExpectations, TExpectationRefusal>
ExpectationsOfFields(const TExpectationFields& fields, int function, int length);

// The rules the editor is given.
TExpectationRules ExpectationEditorRules();
