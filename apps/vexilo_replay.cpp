// vexilo-replay SCRIPT: the program driven by a script, headless.
int main() { return 0; }
