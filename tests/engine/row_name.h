#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tessaly::testing {

// Names each row of a table-driven test after the row's own `name` field, so that a test keeps
// its name from one build to the next and a failing row can be found (and re-run) by it.
// Names hold letters, digits and underscores only, as GoogleTest requires.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

}  // namespace tessaly::testing
