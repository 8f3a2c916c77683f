// Checks that a call fails with a description holding a given fragment. Descriptions reach the
// user's "Fehler:" lines, so a test names the part of the text that matters.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string_view>

// Use as EXPECT_TRUE(fails_with([&] { ... }, "fragment")), or fails_with<SomeError>(...) where
// the kind of failure matters too.
template <class Failure = std::exception, class Call>
testing::AssertionResult fails_with(Call&& call, std::string_view fragment) {
  try {
    call();
  } catch (const Failure& failure) {
    if (std::string_view(failure.what()).find(fragment) != std::string_view::npos)
      return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "failed with \"" << failure.what() << "\", which lacks \"" << fragment << "\"";
  }
  return testing::AssertionFailure() << "did not fail; expected \"" << fragment << "\"";
}
