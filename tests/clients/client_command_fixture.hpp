#pragma once
// The suite of the client command tests.
#include "fixtures/command_test.hpp"

namespace quelvar::clients_test {

using fake::Reply;
using test::err;
using test::ok;
using test::Sent;

class ClientCommand : public test::CommandTest {};

}  // namespace quelvar::clients_test
