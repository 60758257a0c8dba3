// SPDX-License-Identifier: MIT

// Files named so are taken for images where the name alone must tell: a
// file dropped while an image is open, a member of a zip file. Any file of
// 688 bytes or more reads as a disk, so only the name can tell.
export const IMAGE_NAME = /\.(d88|d77|88d|d68|gz)$/i;
