// vexilo-ico: a command-line tool for icon files.
int main() { return 0; }
