// In-page scripts of the benchmarks that set a click beside its floor: the same visible change
// made by plain DOM calls, with no script of the page running. The editors benchmark runs them in
// the editor's own page; the click-floor benchmark in a copy of that page's document, in the
// editor's window and in the bare program's.

// In the page: watchChanges() starts counting what changes in the document, by kind and place,
// and hands back the function that stops and says what it counted, sorted ("1x children of
// DIV.card-window: -DIV.card, 2x text of SPAN.badge.badge-error"). A real action and its floor
// print theirs the same way, so the two can be set side by side.
export const WATCH_CHANGES = `
  const watchChanges = () => {
    const where = (node) => {
      const el = node.nodeType === 1 ? node : node.parentElement;
      return el ? el.tagName + (el.classList.length ? '.' + [...el.classList].join('.') : '') : '?';
    };
    const own = (node) => (node.nodeType === 1 ? where(node) : '#text');
    const nodes = (list, sign) => [...list].map((n) => sign + own(n)).join(' ');
    const changes = new Map();
    const count = (records) => {
      for (const r of records) {
        const key =
          r.type === 'attributes' ? 'attribute ' + r.attributeName + ' of ' + where(r.target)
          : r.type === 'characterData' ? 'text of ' + where(r.target)
          : ['children of ' + where(r.target) + ':', nodes(r.addedNodes, '+'), nodes(r.removedNodes, '-')].filter(Boolean).join(' ');
        changes.set(key, (changes.get(key) ?? 0) + 1);
      }
    };
    const watcher = new MutationObserver(count);
    watcher.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    return () => {
      count(watcher.takeRecords());
      watcher.disconnect();
      return [...changes].sort(([a], [b]) => (a < b ? -1 : 1)).map(([key, n]) => n + 'x ' + key).join(', ') || 'none';
    };
  };`;

// The floors of the two clicks: the same visible change made by plain DOM calls, with no script
// of the page running, in a real click on the same button as the page's (the confirmation's
// "Oui", the add button), which the floor's own listener takes before any other: run this
// before any listener of the benchmark's own is added, and no listener of the page hears a
// floor's click. window.__floorPlan(name, 'add' | 'delete') plans one from the document as it
// stands, the next trusted click makes it, and window.__floorUndo(name, done) undoes it once its
// frame is timed. It makes the changes that the page's click makes up to its frame, one DOM call
// for each of the page's:
// - the counts beside the list: the two badges at the top, the zone's two in the tree, the
//   number in the category's tree row;
// - a removal: the first card taken out, the titles below renumbered, the cards that the window
//   reaches once it is gone drawn (copies of the drawn card of the same kind, two above: the
//   lights alternate plain and RGB) and the gap after them shortened by as much;
// - an addition: the three lines of a new light added to every drawn card of its name (a card
//   shows every issue whose path holds its label), and the new card drawn when the window
//   reaches it (a copy of the last card), else the gap after the window lengthened.
// Timed and split like the real clicks, the floor's listener standing for the page's, into
// window.__floorResults[name]. The script's one argument is the list's overscan.
export const FLOOR_SCRIPT = `
   window.__floor = null;
   window.addEventListener('click', (event) => {
     if (window.__floor === null || !event.isTrusted) return;
     event.stopImmediatePropagation();
     window.__floor(event);
   }, true);
   ${WATCH_CHANGES}
   const [overscan] = arguments;
   window.__floorResults = {};
   let change = null, kind = null;
   const plan = () => {
     const main = document.querySelector('.main-content');
     const list = main.querySelector('.card-window');
     const cards = () => [...list.querySelectorAll(':scope > .card')];
     const gap = list.lastElementChild.matches('.card-window-gap') ? list.lastElementChild : null;
     const drawn = cards();
     const first = drawn[0], last = drawn[drawn.length - 1];
     const titleOf = (c) => c.querySelector('.card-title').firstChild;
     const numberOf = (c) => Number(titleOf(c).data.split('#').pop());
     const retitled = (c, n) => titleOf(c).data.replace(/#(\\d+)$/, '#' + n);
     const row = document.querySelector('.tree-group .tree-item.active');
     const total = Number(row.textContent.match(/\\((\\d+)\\)$/)[1]);
     const margin = parseFloat(getComputedStyle(last).marginBottom) || 0;
     // The window's reach: the list's viewport widened by the overscan, as the page plans it.
     const reach = main.getBoundingClientRect().top + main.clientHeight + overscan;
     // Height of a card not drawn, as the gap after the window stands in for them.
     const after = total - numberOf(last);
     const each = gap && after > 0 ? gap.offsetHeight / after : last.offsetHeight + margin;
     const texts = [], styles = [], removed = [], added = [];
     const text = (node, to) => node && texts.push([node, node.data, to]);
     const by = (el, n) => el && text(el.firstChild, String(Number(el.firstChild.data) + n));
     const counts = (errors, warnings) => {
       const zoneRow = row.closest('.tree-zone').querySelector(':scope > .tree-item');
       for (const box of [document.querySelector('.error-badge-btn'), zoneRow]) {
         by(box.querySelector('.badge-error'), errors);
         by(box.querySelector('.badge-warning'), warnings);
       }
       const label = row.querySelector('.tree-item-label').firstChild;
       text(label, label.data.replace(/\\((\\d+)\\)$/, '(' + (total + (kind === 'add' ? 1 : -1)) + ')'));
     };
     const lengthen = (px) => gap && px !== 0 && styles.push([gap, gap.style.height, Math.max(0, gap.offsetHeight + px) + 'px']);
     if (kind === 'delete') {
       const lines = [...first.querySelectorAll('.card-errors .error-text')];
       const warnings = lines.filter((l) => /^⚠️ (name|intensity):/.test(l.textContent)).length;
       counts(warnings - lines.length, -warnings);
       removed.push([first, first.nextSibling]);
       drawn.slice(1).forEach((c) => text(titleOf(c), retitled(c, numberOf(c) - 1)));
       // Each with the card it copies and that card's height (a copy out of the document has none).
       const shown = drawn.slice(1).map((c) => [c, c.offsetHeight + margin]);
       let top = last.getBoundingClientRect().bottom + margin - (first.offsetHeight + margin);
       let taken = 0;
       for (let n = numberOf(last); n < total && top < reach; n++) {
         const [like, height] = shown[shown.length - 2] ?? [last, last.offsetHeight + margin];
         const copy = like.cloneNode(true);
         titleOf(copy).data = retitled(copy, n);
         added.push([copy, gap, list]);
         shown.push([copy, height]);
         top += height;
         taken += height;
       }
       lengthen(-taken);
     } else {
       counts(2, 1);
       const nameOf = (c) => c.querySelector('.form-group .form-input').value;
       const fresh = ['power_on', 'power_off', 'intensity'].map((key) => {
         const line = document.createElement('p');
         line.className = 'error-text';
         // Two text nodes, as the page draws an issue line.
         line.append('⚠️', ' ' + key + ': ' + "ID Crestron '" + key + "' manquant");
         return line;
       });
       const namesake = (c) => nameOf(c) === 'Nouvelle lumière';
       for (const c of drawn.filter(namesake)) {
         const block = c.querySelector('.card-errors');
         for (const line of fresh) added.push([line.cloneNode(true), null, block]);
       }
       if (gap === null && last.getBoundingClientRect().bottom + margin < reach) {
         const copy = last.cloneNode(true);
         titleOf(copy).data = retitled(copy, total + 1);
         // Drawn whole, its own lines among its namesakes'.
         if (namesake(last)) copy.querySelector('.card-errors').append(...fresh.map((l) => l.cloneNode(true)));
         added.push([copy, null, list]);
       } else lengthen(each);
     }
     return (undo) => {
       if (undo) {
         for (const [node] of added) node.remove();
         for (const [node, place] of removed) list.insertBefore(node, place);
         for (const [node, from] of texts) node.data = from;
         for (const [el, from] of styles) el.style.height = from;
       } else {
         for (const [node] of removed) node.remove();
         for (const [node, place, parent] of added) parent.insertBefore(node, place);
         for (const [node, , to] of texts) node.data = to;
         for (const [el, , to] of styles) el.style.height = to;
       }
     };
   };
   // Planned from the window as the page left it, just before the click.
   window.__floorPlan = (name, what) => {
     kind = what;
     change = plan();
     const result = (window.__floorResults[name] ??= { times: [], parts: [], changed: 'none', pending: false });
     result.pending = true;
     window.__floor = (event) => {
       window.__floor = null;
       const start = event.timeStamp, at = performance.now();
       const stop = result.times.length === 1 ? watchChanges() : null;
       change(false);
       if (stop) result.changed = stop();
       const end = performance.now();
       requestAnimationFrame(() => {
         const frame = performance.now();
         setTimeout(() => {
           result.times.push(performance.now() - start);
           result.parts.push([at - start, end - at, frame - end, performance.now() - frame]);
           result.pending = false;
         });
       });
     };
   };
   // Undone once the change's frame is recorded.
   window.__floorUndo = (name, done) => {
     const result = window.__floorResults[name];
     const wait = () => (result.pending ? requestAnimationFrame(wait) : (change(true), done()));
     wait();
   };`;

// The join field's floor, "a join field emptied and filled": a visible change like a join
// keystroke's made by plain DOM calls, with no script of the page running (the field's text and
// mark, its glyph, the card's issue line, the badge's count and the issue panel's heading). The
// field is emptied and filled in turn, so it ends as it was; each change is timed from its start
// to a task queued from the next frame. Arguments: the card's position (0-based; its title counts
// from 1), whose "Power ON" field must be empty, the number of changes, and the function handed
// the times.
export const LINE_FLOOR_SCRIPT = `
     const [card, rounds, done] = arguments;
     const frame = (then) => requestAnimationFrame(() => setTimeout(then));
     const cards = () => [...document.querySelectorAll('.main-content .card[data-testid="device-card"]')];
     const el = cards().find((c) => c.querySelector('.card-title').textContent.endsWith('#' + (card + 1)));
     const label = [...el.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Power ON');
     const field = document.getElementById(label.htmlFor);
     const group = field.closest('.crestron-input-group');
     const glyph = group.querySelector('.input-warning');
     const line = [...el.querySelectorAll('.card-errors .error-text')].find((p) => p.textContent.includes("'power_on'"));
     const lines = line.parentNode, after = line.nextSibling;
     const badge = document.querySelector('.error-badge-btn .badge-error').firstChild;
     const count = badge.data;
     const heading = document.querySelector('.error-panel-header h3')?.firstChild;
     const headed = heading?.data;
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     const change = (filled) => {
       set.call(field, filled ? '7' : '');
       field.classList.toggle('warning', !filled);
       if (filled) { glyph.remove(); line.remove(); } else { group.appendChild(glyph); lines.insertBefore(line, after); }
       badge.data = filled ? String(Number(count) - 1) : count;
       if (heading) heading.data = filled ? headed.replace(/\\((\\d+)\\)$/, (_, n) => '(' + (Number(n) - 1) + ')') : headed;
     };
     // Timed both ways, as keystrokes go.
     const out = [];
     const step = (i) => {
       if (i === rounds) return done(out);
       const t0 = performance.now();
       change(i % 2 === 0);
       frame(() => {
         out.push(performance.now() - t0);
         step(i + 1);
       });
     };
     step(0);`;

// Figures, in the benchmark's process.

// The value at fraction q of the ascending values (0.5: the median, 1: the largest).
export const quantile = (values: readonly number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
};
export const sum = (values: readonly number[]) => values.reduce((s, x) => s + x, 0);
export const spread = (values: readonly number[]) =>
  `median ${quantile(values, 0.5).toFixed(1)} ms, p95 ${quantile(values, 0.95).toFixed(1)} ms, max ${quantile(values, 1).toFixed(1)} ms over ${values.length}`;

// The clock counts whole milliseconds here: means over the clicks say more than medians.
// `values`: per click, delivery, listeners, wait for the frame, the frame.
export function printParts(name: string, values: readonly number[][]) {
  const mean = (k: number) => (sum(values.map((v) => v[k]!)) / values.length).toFixed(1);
  console.log(
    `[real window] ${name}, mean parts: delivery ${mean(0)} ms, listeners ${mean(1)} ms, wait for the frame ${mean(2)} ms, the frame ${mean(3)} ms (over ${values.length})`,
  );
  // Each with its place in the run (#1: the first click of its kind), which tells a click that
  // follows a long scroll from the others.
  const slowest = values
    .map((v, i) => ({ v, i }))
    .sort((a, b) => sum(b.v) - sum(a.v))
    .slice(0, 4);
  console.log(
    `[real window] ${name.replace(/, real clicks$/, '')}, slowest: ${slowest.map(({ v, i }) => `#${i + 1} ` + v.map((x) => x.toFixed(0)).join('/')).join('  ')}`,
  );
}
