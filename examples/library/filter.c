/* Converts standard input to standard output: filter FROM TO (pages as
   tranko's -i and -o take them; FROM may be "auto"). Exits with tranko's
   status for the data, or 6 when a read or write fails. */
#include <stdio.h>
#include <tranko.h>

static int put(void *context, const unsigned char *bytes, size_t length) {
  return fwrite(bytes, 1, length, context) == length ? 0 : -1;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: filter FROM TO\n");
    return 1;
  }
  tranko_converter *c = tranko_open(argv[1], argv[2], 0);
  if (c == NULL) {
    perror("tranko_open");
    return 1;
  }
  unsigned char buffer[65536];
  size_t n;
  int status = 0;
  while (status == 0 && (n = fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    status = tranko_feed(c, buffer, n, put, stdout);
  }
  if (status == 0 && !ferror(stdin)) status = tranko_finish(c, put, stdout);
  tranko_close(c);
  if (ferror(stdin) || fflush(stdout) != 0 || status < 0) return 6;
  return status;
}
