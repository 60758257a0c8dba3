// SPDX-License-Identifier: MIT

// An image already in memory, in chunks (what a gzip file unpacks to).
export class ChunkSource {
  constructor(chunks) {
    this.chunks = chunks;
    this.starts = [];
    let size = 0;
    for (const chunk of chunks) {
      this.starts.push(size);
      size += chunk.length;
    }
    this.size = size;
    this.fetched = 0;
  }

  read(offset, length) {
    const end = Math.min(offset + length, this.size);
    if (offset >= end) return new Uint8Array(0);
    const out = new Uint8Array(end - offset);
    // The last chunk that starts at or before offset.
    let low = 0;
    let high = this.starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= offset) low = middle;
      else high = middle - 1;
    }
    for (let at = offset, i = low; at < end; ++i) {
      const chunk = this.chunks[i];
      const from = at - this.starts[i];
      const take = Math.min(chunk.length - from, end - at);
      out.set(chunk.subarray(from, from + take), at - offset);
      at += take;
    }
    this.fetched += out.length;
    return out;
  }

  parts(start, end) {
    return [this.read(start, end - start)];
  }
}
