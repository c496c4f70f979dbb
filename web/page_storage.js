// The workspace's files in IndexedDB, stored in parts so that a change costs
// what it changed: every file in chunks of ChunkBytes (64 records of the
// work file), each chunk a value of its own keyed [path, index], and one
// entry per file or directory with its kind, size, mode and time. The page
// keeps the files in Emscripten's in-memory file system; the hooks below
// note which chunks a write touched and whether names changed, and store()
// writes exactly those in one transaction, so IndexedDB always holds a state
// the program was in, never half of one. The database is opened and read by
// web/page_early.js, as the page begins. Placed in front of vexilo.js.
'use strict';

var vexiloStorage = (function () {
    const ChunkBytes = 64 * 901;
    // Where the page kept the workspace before, as whole files (Emscripten's
    // IDBFS): read once, on the first visit of this page, so nothing is lost.
    const OldDatabaseName = '/workspace';

    const done = vexiloEarly.done, openDatabase = vexiloEarly.openDatabase;
    const completed = tx => new Promise((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
        tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
    });
    const chunkCount = size => Math.ceil(size / ChunkBytes);
    const fromChunk = (path, index) => IDBKeyRange.bound([path, index], [path, Infinity]);


    // Every entry as {path, kind, mode, mtime, size, data | target}, from
    // the database's records (vexiloEarly.readRecords).
    function entriesOf(records) {
        const parts = new Map();
        records.keys.forEach((key, i) => {
            const path = key[0];
            if (!parts.has(path)) parts.set(path, []);
            parts.get(path)[key[1]] = records.values[i];
        });
        return records.paths.map((path, i) => {
            const e = Object.assign({ path }, records.metas[i]);
            if (e.kind === 'file') {
                e.data = new Uint8Array(e.size);
                (parts.get(path) || []).forEach((chunk, index) => {
                    if (chunk) e.data.set(new Uint8Array(chunk).subarray(0, e.size - index * ChunkBytes), index * ChunkBytes);
                });
            }
            return e;
        });
    }

    // The earlier page's workspace, or [] when there is none.
    async function readOldDatabase() {
        if (indexedDB.databases) {
            const names = (await indexedDB.databases()).map(d => d.name);
            if (!names.includes(OldDatabaseName)) return [];
        }
        const db = await openDatabase(OldDatabaseName);
        try {
            if (!db.objectStoreNames.contains('FILE_DATA')) {
                db.close();
                indexedDB.deleteDatabase(OldDatabaseName);  // opening it made it
                return [];
            }
            const store = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
            const [paths, values] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
            return paths.map((path, i) => {
                const v = values[i];
                const kind = (v.mode & 0o170000) === 0o040000 ? 'dir' : 'file';
                const e = { path, kind, mode: v.mode, mtime: +v.timestamp };
                if (kind === 'file') {
                    e.data = new Uint8Array(v.contents || []);
                    e.size = e.data.length;
                }
                return e;
            }).filter(e => e.path.startsWith('/'));
        } finally {
            db.close();
        }
    }

    function create(root) {
        let db = null;
        let FS = null;
        let migrated = false;      // the old database is removed after the first store
        let generation = 0;
        const stored = new Map();  // path → {kind, mode, mtime, size, node} as IndexedDB has it
        const dirtyChunks = new Map();  // path → Set of chunk indexes written since the last store
        let namesChanged = false;  // a file or directory was made, removed, renamed or chmod-ed
        let running = null;
        const stats = { stores: 0, failures: 0, chunksWritten: 0, lastStoreMs: 0, lastError: '' };

        const inRoot = path => path === root || path.startsWith(root + '/');

        function noteWrite(node, start, end) {
            if (end <= start) return;
            const path = FS.getPath(node);
            if (!inRoot(path)) return;
            let set = dirtyChunks.get(path);
            if (!set) dirtyChunks.set(path, set = new Set());
            for (let i = Math.floor(start / ChunkBytes); i * ChunkBytes < end; ++i) set.add(i);
        }

        function hook(name, after) {
            const original = FS[name];
            FS[name] = function () {
                const before = after.before ? after.before.apply(null, arguments) : undefined;
                const result = original.apply(this, arguments);
                after.call(null, result, before, arguments);
                return result;
            };
        }

        function install() {
            hook('write', (n, _, args) => {
                const stream = args[0], position = args[4];
                const start = typeof position !== 'undefined' ? position : stream.position - n;
                noteWrite(stream.node, start, start + n);
            });
            const resized = (node, oldSize) => {
                const size = node.usedBytes || 0;
                noteWrite(node, Math.min(oldSize, size), Math.max(oldSize, size) + 1);
            };
            const nodeOf = target => typeof target === 'string' ? FS.lookupPath(target, { follow: true }).node : target;
            const truncate = (_, before) => before && resized(before.node, before.size);
            truncate.before = target => {
                try {
                    const node = nodeOf(target);
                    return { node, size: node.usedBytes || 0 };
                } catch (e) {
                    return null;
                }
            };
            hook('truncate', truncate);
            const allocate = (_, before, args) => noteWrite(args[0].node, args[1], args[1] + args[2]);
            hook('allocate', allocate);
            for (const name of ['mknod', 'rename', 'unlink', 'rmdir', 'symlink', 'chmod', 'utime'])
                hook(name, () => { namesChanged = true; });
        }

        function entryOf(node) {
            if (FS.isDir(node.mode)) return { kind: 'dir', mode: node.mode, mtime: node.timestamp, size: 0, node };
            if (FS.isLink(node.mode)) return { kind: 'link', mode: node.mode, mtime: node.timestamp, size: 0, target: node.link, node };
            return { kind: 'file', mode: node.mode, mtime: node.timestamp, size: node.usedBytes || 0, node };
        }

        function walk() {
            const found = new Map();
            const visit = path => {
                const node = FS.lookupPath(path, { follow: false }).node;
                found.set(path, node);
                if (FS.isDir(node.mode))
                    for (const name of FS.readdir(path))
                        if (name !== '.' && name !== '..') visit(path + '/' + name);
            };
            visit(root);
            return found;
        }

        function chunkOf(node, index) {
            const data = node.contents || new Uint8Array(0);
            const end = Math.min(node.usedBytes || 0, (index + 1) * ChunkBytes);
            // A copy: a view would carry the whole buffer into the database.
            return data.slice(index * ChunkBytes, end);
        }

        function unstored() { return namesChanged || dirtyChunks.size > 0; }

        async function storeNow() {
            const started = performance.now();
            const changedNames = namesChanged, written = new Map(dirtyChunks);
            namesChanged = false;
            dirtyChunks.clear();
            const removals = [], entries = new Map();  // path → [entry, chunk indexes or 'all']
            if (changedNames) {
                const now = walk();
                for (const path of stored.keys()) if (!now.has(path)) removals.push(path);
                for (const path of now.keys()) {
                    const node = now.get(path);
                    const old = stored.get(path), e = entryOf(node);
                    if (!old || old.node !== node || old.kind !== e.kind) entries.set(path, [e, 'all']);
                    else if (old.mode !== e.mode || old.mtime !== e.mtime || old.size !== e.size) entries.set(path, [e, new Set()]);
                }
            }
            for (const path of written.keys()) {
                const chunks = written.get(path);
                let node;
                try {
                    node = FS.lookupPath(path, { follow: false }).node;
                } catch (e) {
                    continue;  // removed since: the walk has seen to it
                }
                const old = stored.get(path);
                const e = entryOf(node);
                if (!old || old.node !== node) {
                    entries.set(path, [e, 'all']);
                } else {
                    const planned = entries.get(path);
                    if (planned && planned[1] === 'all') continue;
                    const set = planned ? planned[1] : new Set();
                    for (const i of chunks) set.add(i);
                    entries.set(path, [e, set]);
                }
            }
            let chunksWritten = 0;
            try {
                const tx = db.transaction(['files', 'chunks', 'meta'], 'readwrite', { durability: 'relaxed' });
                const files = tx.objectStore('files'), chunks = tx.objectStore('chunks');
                tx.objectStore('meta').put(generation + 1, 'generation');
                for (const path of removals) {
                    files.delete(path);
                    chunks.delete(fromChunk(path, 0));
                }
                for (const path of entries.keys()) {
                    const e = entries.get(path)[0], which = entries.get(path)[1];
                    const meta = { kind: e.kind, mode: e.mode, mtime: e.mtime, size: e.size };
                    if (e.kind === 'link') meta.target = e.target;
                    files.put(meta, path);
                    const count = chunkCount(e.size);
                    const old = stored.get(path);
                    if (which === 'all' || (old && chunkCount(old.size) > count)) chunks.delete(fromChunk(path, count));
                    if (e.kind !== 'file') continue;
                    const indexes = which === 'all' ? [...Array(count).keys()] : [...which].filter(i => i < count);
                    for (const i of indexes) {
                        chunks.put(chunkOf(e.node, i), [path, i]);
                        ++chunksWritten;
                    }
                }
                await completed(tx);
            } catch (err) {
                // Nothing of it is stored: all of it stays to do.
                namesChanged = namesChanged || changedNames;
                for (const path of written.keys()) {
                    if (!dirtyChunks.has(path)) dirtyChunks.set(path, new Set());
                    for (const i of written.get(path)) dirtyChunks.get(path).add(i);
                }
                ++stats.failures;
                stats.lastError = String(err && err.message || err);
                return false;
            }
            for (const path of removals) stored.delete(path);
            for (const path of entries.keys()) stored.set(path, entries.get(path)[0]);
            ++generation;
            ++stats.stores;
            stats.chunksWritten += chunksWritten;
            stats.lastStoreMs = performance.now() - started;
            if (migrated) {
                migrated = false;
                indexedDB.deleteDatabase(OldDatabaseName);
            }
            return true;
        }

        return {
            stats,
            ChunkBytes,

            // The database's records, read as the page began, while the
            // program compiles, perhaps before the workspace's lock was
            // held; confirm() then makes sure that nothing was stored
            // meanwhile, or reads again.
            async load() {
                const records = await vexiloEarly.records;
                db = await vexiloEarly.database;
                return records;
            },

            async confirm(loaded) {
                let read = loaded;
                if (!read.lockedBefore && (await vexiloEarly.generationLocked) !== read.generation)
                    read = await vexiloEarly.readRecords(db);
                generation = read.generation;
                let all = entriesOf(read);
                if (all.length === 0) {
                    try {
                        all = await readOldDatabase();
                        migrated = all.length > 0;
                    } catch (e) {
                        all = [];
                    }
                }
                return all.filter(e => inRoot(e.path));
            },

            // Puts the loaded entries into the in-memory file system, then
            // notes every change from there on. Entries read from the old
            // database count as changed, so the first store writes them here.
            mount(fs, entries) {
                FS = fs;
                entries.sort((a, b) => a.path.length - b.path.length);
                FS.mkdir(root);
                for (const e of entries) {
                    if (e.kind === 'dir') {
                        if (e.path !== root) FS.mkdir(e.path);
                    } else if (e.kind === 'link') {
                        FS.symlink(e.target, e.path);
                    } else {
                        FS.writeFile(e.path, e.data);
                    }
                    const node = FS.lookupPath(e.path, { follow: false }).node;
                    if (e.kind !== 'link') {
                        FS.chmod(e.path, e.mode);
                        node.timestamp = e.mtime;
                    }
                    if (!migrated) stored.set(e.path, entryOf(node));
                }
                install();
                namesChanged = migrated;
            },

            unstored,

            // Stores every change since the last store; true once the
            // transaction is complete, false when the browser refused it
            // (then everything stays to be stored at the next call).
            async store() {
                while (running) await running;
                if (!db || !unstored()) return true;
                running = storeNow();
                try {
                    return await running;
                } finally {
                    running = null;
                }
            },
        };
    }

    return { create, ChunkBytes };
})();
