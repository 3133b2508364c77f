#pragma once
// The suite of the obligation, informative and IVA command tests.
#include "fixtures/command_test.hpp"

namespace quelvar::obligations_test {

using fake::Reply;
using test::err;
using test::ok;
using test::Sent;

class ObligationCommand : public test::CommandTest {};

}  // namespace quelvar::obligations_test
