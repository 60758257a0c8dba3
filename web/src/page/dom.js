// SPDX-License-Identifier: MIT

// Making and finding the page's elements.

export const $ = (id) => document.getElementById(id);

export function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'class') node.className = value;
    else node.setAttribute(key, value);
  }
  node.append(...children);
  return node;
}

// A table cell, labelled for the narrow layout, where each row is a block
// of labelled lines.
export function cell(label, attributes, ...children) {
  return element('td', { 'data-label': label, ...attributes }, ...children);
}

// The items in one span, ", " between them, each as the nodes nodesOf
// gives.
export function listOf(items, nodesOf) {
  const list = element('span', {});
  items.forEach((item, i) => {
    if (i > 0) list.append(', ');
    list.append(...nodesOf(item));
  });
  return list;
}
