#pragma once
// The suite of the task, dashboard and exercise command tests.
#include "fixtures/command_test.hpp"

namespace quelvar::workflow_test {

using fake::Reply;
using test::err;
using test::ok;
using test::Sent;

class WorkflowCommand : public test::CommandTest {};

}  // namespace quelvar::workflow_test
