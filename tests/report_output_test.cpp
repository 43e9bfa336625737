// The standard output of a batch report: large pieces, yet nothing held back past a flush or
// for long, and a failed write seen by the stream.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include "platform/report_output.hpp"
#include "report_pipe.hpp"
#include "scratch_folder.hpp"

namespace korvelin {
namespace {

class PipeOutput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pipe_.opened()); }
  std::string drain() { return pipe_.drain(); }
  testing::ReportPipe pipe_;
};

TEST_F(PipeOutput, RowsWaitForAFlushOrForTheProgressInterval) {
  ReportOutputBuffer buffer(pipe_.writeEnd());
  std::ostream out(&buffer);
  out << "FROM     TO\n"
      << "  75    399\n";
  EXPECT_EQ(drain(), "");  // gathered, not yet written
  out.flush();
  EXPECT_EQ(drain(), "FROM     TO\n  75    399\n");

  out << "PT 1\n";
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(drain(), "");  // nothing arrived since
  out << "PT 2\n";         // text after the interval takes what waits along
  EXPECT_EQ(drain(), "PT 1\nPT 2\n");
  EXPECT_TRUE(out.good());
}

// Held text stays in the buffer, where it may still change, through flushes and a full
// buffer; its positions keep their meaning when it moves to the buffer's start.
TEST_F(PipeOutput, HeldTextWaitsUntilItIsReleased) {
  ReportOutputBuffer buffer(pipe_.writeEnd(), 64);
  std::ostream out(&buffer);
  out << "ROW 1\n";
  const std::size_t held = buffer.position();
  buffer.holdFrom(held);
  const auto write = [&](std::string_view text) {
    char* end = buffer.room(text.size());
    std::memcpy(end, text.data(), text.size());
    buffer.endAt(end + text.size());
  };
  write("ROW 2   ");
  write(std::string(54, '.'));  // more than the room left: what is not held goes, the rest moves
  EXPECT_EQ(drain(), "ROW 1\n");
  out.flush();
  EXPECT_EQ(drain(), "");
  EXPECT_EQ(std::string_view(buffer.at(held), 5), "ROW 2");
  buffer.at(held + 4)[0] = '9';  // changed after it moved
  buffer.endAt(buffer.at(held + 10));
  buffer.holdNothing();
  out.flush();
  EXPECT_EQ(drain(), "ROW 9   ..");
  {
    ReportOutputBuffer last(pipe_.writeEnd());
    last.holdFrom(last.position());
    char* end = last.room(1);
    *end = '!';
    last.endAt(end + 1);
  }
  EXPECT_EQ(drain(), "!");  // nothing is held back at the end
}

TEST_F(PipeOutput, TheRestGoesOutAtTheEnd) {
  {
    ReportOutputBuffer buffer(pipe_.writeEnd());
    std::ostream out(&buffer);
    out << "END OF COMMAND FILE REACHED\n";
  }
  EXPECT_EQ(drain(), "END OF COMMAND FILE REACHED\n");
}

TEST(ReportOutput, ALongReportGoesOutWhole) {
  const testing::ScratchFolder folder;
  const int fd = ::open((folder / "report").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    ReportOutputBuffer buffer(fd);
    std::ostream out(&buffer);
    for (int i = 0; i < 100000; ++i) {
      const std::string row =
          "PT " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 70), '.') + "\n";
      out << row;
      expected += row;
      if (i == 50000) {
        out.put('!');  // a single character through the buffer's overflow
        expected += '!';
      }
    }
    out.write(expected.data(), 3 * static_cast<std::streamsize>(ReportOutputBuffer::kPiece) / 2);
    expected.append(expected.data(), 3 * ReportOutputBuffer::kPiece / 2);
  }
  std::string written;
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  char chunk[65536];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
    written.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  EXPECT_TRUE(written == expected) << written.size() << " bytes against " << expected.size();
}

TEST(ReportOutput, AFailedWriteFailsTheStreamWithItsReason) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    ReportOutputBuffer buffer(fd);
    std::ostream out(&buffer);
    out << "PT 1\n";
    EXPECT_TRUE(out.good());
    errno = 0;
    out.flush();
    EXPECT_FALSE(out.good());
    EXPECT_EQ(errno, ENOSPC);
  }
  ::close(fd);
}

}  // namespace
}  // namespace korvelin
