// Emscripten's fstat looks the file up by the name it was opened under, so
// a file renamed since (the work file, made under a temporary name and then
// named) fails with ENOENT. This fstat asks the open file itself, as the
// system call does. A library of the page's build (cmake/VexiloWeb.cmake).
mergeInto(LibraryManager.library, {
    __syscall_fstat64__deps: ['$SYSCALLS', '$FS'],
    __syscall_fstat64: function (fd, buf) {
        try {
            var stream = SYSCALLS.getStreamFromFD(fd);
            var node = stream.node;
            return SYSCALLS.doStat(function () { return node.node_ops.getattr(node); }, stream.path, buf);
        } catch (e) {
            if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
            return -e.errno;
        }
    },
});
