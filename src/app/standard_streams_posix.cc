#include "app/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

void guard_standard_streams() {
  ::signal(SIGPIPE, SIG_IGN);
  // Opened for reading only, so a line written to a placeholder fails as it would on the
  // closed descriptor.
  int fd = -1;
  while ((fd = ::open("/dev/null", O_RDONLY)) >= 0 && fd <= 2) {
  }
  if (fd > 2) ::close(fd);
}
