// The orvel-scene page: draws what the tool put in the page, and computes
// no position of its own. Two JSON texts come with it: the --json report
// (the steps, their results and changes) and the drawing data, which gives
// for the scene as read (state 0) and after each step (state k) only what
// changed since the state before:
//   geometry: [index, corner x y z, three edges' x y z, pivot x y z, ...]
//   hidden:   nodes that are made but not drawn (coordinates not finite)
//   records:  [index, transform m t s, placement m t s, frame m t s, pivot]
//             as the text report prints them; "" for the default, null for
//             "the transform's own record", false for a frame left out
//   changed, recorded, planes: as the --svg drawing of that state shows.
// Frames composed through deepestFrame parents or more are left out.
// Step k shows state k - 1 as "before" and state k as "after".
'use strict';

(function () {
  const report = JSON.parse(document.getElementById('orvel-report').textContent);
  const data = JSON.parse(document.getElementById('orvel-scene-data').textContent);
  const count = data.names.length;
  const steps = report.steps;
  const PLACED = 15; // floats per node: corner, three edges, pivot
  const colours = {
    original: 0x6c9bd2, changed: 0xf0b73e, copy: 0xe2725b,
    pivot: 0x111111, recorded: 0xc0186b, plane: 0x7a3db8, selected: 0x111111,
  };
  // Scenes up to this size get box edges, see-through boxes, smoothed
  // lines and large pivot crosses; larger ones, what a software renderer
  // draws quickly.
  const SMALL_SCENE = 20000;

  document.getElementById('title').textContent = document.title;

  const byName = new Map(data.names.map((name, i) => [name, i]));
  const sparse = (pairs) => new Map(pairs);
  const copyOf = sparse(data.copyOf);
  const axisScale = sparse(data.axisScale);
  const box = sparse(data.box);
  const list = sparse(data.list);

  // ------------------------------------------------------------ states
  const states = []; // {placed: Float32Array, drawn: Uint8Array, records: Array}
  function state(k) {
    for (let s = states.length; s <= k; ++s) {
      const from = states[s - 1];
      const placed = from ? from.placed.slice() : new Float32Array(count * PLACED);
      const drawn = from ? from.drawn.slice() : new Uint8Array(count);
      const records = from ? from.records.slice() : new Array(count);
      const given = data.states[s];
      const g = given.geometry;
      for (let at = 0; at < g.length; at += PLACED + 1) {
        const i = g[at];
        for (let j = 0; j < PLACED; ++j) placed[i * PLACED + j] = g[at + 1 + j];
        drawn[i] = 1;
      }
      for (const i of given.hidden) drawn[i] = 0;
      for (const r of given.records) records[r[0]] = r;
      states.push({ placed, drawn, records, given });
    }
    return states[k];
  }

  // The box around every node of every state and the recorded points, so
  // that before and after are seen from the same place.
  function bounds(stateIndexes) {
    const low = [Infinity, Infinity, Infinity];
    const high = [-Infinity, -Infinity, -Infinity];
    const include = (x, y, z) => {
      const p = [x, y, z];
      for (let a = 0; a < 3; ++a) {
        low[a] = Math.min(low[a], p[a]);
        high[a] = Math.max(high[a], p[a]);
      }
    };
    for (const k of stateIndexes) {
      const { placed, drawn, given } = state(k);
      for (let i = 0; i < count; ++i) {
        if (!drawn[i]) continue;
        const o = i * PLACED;
        const lo = [0, 0, 0];
        const hi = [0, 0, 0];
        for (let a = 0; a < 3; ++a) {
          lo[a] = hi[a] = placed[o + a];
          for (let e = 0; e < 3; ++e) {
            const d = placed[o + 3 + 3 * e + a];
            if (d < 0) lo[a] += d; else hi[a] += d;
          }
        }
        include(lo[0], lo[1], lo[2]);
        include(hi[0], hi[1], hi[2]);
      }
      if (given.recorded) include(...given.recorded);
    }
    if (!(low[0] <= high[0])) return { low: [-1, -1, -1], high: [1, 1, 1] };
    return { low, high };
  }

  // ------------------------------------------------------------ three.js
  const canvas = document.getElementById('scene-canvas');
  // Smoothed edges cost a software renderer four times the pixels: only for
  // scenes small enough to have their edges drawn.
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: count <= SMALL_SCENE, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  const scene = new THREE.Scene();
  scene.background = new THREE.Color(0xfcfcfc);
  const camera = new THREE.PerspectiveCamera(40, 1, 0.01, 1000);
  camera.up.set(0, 0, 1); // the scene's z is up
  const controls = new THREE.OrbitControls(camera, canvas);
  controls.enableDamping = false;

  const all = bounds(data.states.map((_, k) => k));
  const extent = Math.max(all.high[0] - all.low[0], all.high[1] - all.low[1], all.high[2] - all.low[2], 1e-6);

  // Ground grid in the plane z = 0, at a round spacing, and the axes.
  const spacing = Math.pow(10, Math.floor(Math.log10(extent / 2)));
  const reach = Math.max(Math.abs(all.low[0]), Math.abs(all.high[0]), Math.abs(all.low[1]), Math.abs(all.high[1]));
  const half = Math.ceil((reach + spacing) / spacing) * spacing;
  const divisions = Math.min(Math.round((2 * half) / spacing), 400);
  const grid = new THREE.GridHelper(2 * half, divisions, 0xb8b8b8, 0xe2e2e2);
  grid.rotateX(Math.PI / 2);
  scene.add(grid);
  const axisLength = Math.max(half, Math.abs(all.high[2]), Math.abs(all.low[2]));
  scene.add(new THREE.AxesHelper(axisLength));
  const labelBox = document.getElementById('labels');
  const axisLabels = ['X', 'Y', 'Z'].map((letter, a) => {
    const span = document.createElement('span');
    span.textContent = letter;
    span.style.color = ['#d22', '#1a1', '#23d'][a];
    labelBox.appendChild(span);
    const at = new THREE.Vector3();
    at.setComponent(a, axisLength * 1.06);
    return { span, at };
  });

  // All boxes are one merged mesh, eight corners each: a software renderer
  // draws 10^5 boxes so in a fraction of the time it takes for as many
  // instances. No lighting: each corner keeps a shade, brighter on top.
  const BOX_TRIANGLES = [0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5];
  const SHADES = [0.62, 0.72, 0.7, 0.8, 0.9, 0.97, 0.93, 1]; // by corner number
  const boxIndex = new Uint32Array(count * 36);
  for (let i = 0; i < count; ++i) {
    for (let k = 0; k < 36; ++k) boxIndex[36 * i + k] = 8 * i + BOX_TRIANGLES[k];
  }
  const boxGeometry = new THREE.BufferGeometry();
  boxGeometry.setIndex(new THREE.BufferAttribute(boxIndex, 1));
  const boxPositions = new THREE.BufferAttribute(new Float32Array(count * 24), 3);
  const boxColours = new THREE.BufferAttribute(new Float32Array(count * 24), 3);
  boxGeometry.setAttribute('position', boxPositions);
  boxGeometry.setAttribute('color', boxColours);
  // Boxes are see-through where there are few enough of them for it.
  const seeThrough = count <= SMALL_SCENE;
  const boxes = new THREE.Mesh(boxGeometry, new THREE.MeshBasicMaterial({
    vertexColors: true, side: seeThrough ? THREE.DoubleSide : THREE.FrontSide, transparent: seeThrough, opacity: seeThrough ? 0.55 : 1,
    depthWrite: !seeThrough, forceSinglePass: true,
  }));
  boxes.frustumCulled = false;
  scene.add(boxes);

  const lineObject = (material) => {
    const object = new THREE.LineSegments(new THREE.BufferGeometry(), material);
    object.frustumCulled = false;
    scene.add(object);
    return object;
  };
  const edges = lineObject(new THREE.LineBasicMaterial({ vertexColors: true }));
  // Pivots are crosses of a fixed size on the screen: one point each.
  const crossImage = document.createElement('canvas');
  crossImage.width = crossImage.height = 32;
  const pen = crossImage.getContext('2d');
  pen.strokeStyle = '#fff';
  pen.lineWidth = 3;
  pen.beginPath();
  pen.moveTo(16, 2);
  pen.lineTo(16, 30);
  pen.moveTo(2, 16);
  pen.lineTo(30, 16);
  pen.stroke();
  const pivots = new THREE.Points(new THREE.BufferGeometry(), new THREE.PointsMaterial({
    color: colours.pivot, size: count <= SMALL_SCENE ? 13 : 5, sizeAttenuation: false, map: new THREE.CanvasTexture(crossImage),
    alphaTest: 0.5, depthTest: false,
  }));
  pivots.frustumCulled = false;
  pivots.renderOrder = 1;
  scene.add(pivots);
  const selection = lineObject(new THREE.LineBasicMaterial({ color: colours.selected, depthTest: false }));
  selection.renderOrder = 2;
  const recorded = new THREE.Mesh(new THREE.SphereGeometry(extent * 0.018, 16, 12),
    new THREE.MeshBasicMaterial({ color: colours.recorded }));
  scene.add(recorded);
  const planes = new THREE.Group();
  scene.add(planes);

  // The twelve edges of the unit box, as pairs of corner numbers (bit a of
  // a corner number: the far side along edge a).
  const EDGES = [];
  for (let c = 0; c < 8; ++c) {
    for (let a = 0; a < 3; ++a) if (!(c & (1 << a))) EDGES.push(c, c | (1 << a));
  }
  function corner(placed, i, c, out, at) {
    const o = i * PLACED;
    for (let a = 0; a < 3; ++a) {
      let v = placed[o + a];
      for (let e = 0; e < 3; ++e) if (c & (1 << e)) v += placed[o + 3 + 3 * e + a];
      out[at + a] = v;
    }
  }

  // The drawing's colour of a node: copies keep theirs in every state.
  const kindOf = (i, changed) => (copyOf.has(i) ? 'copy' : changed.has(i) ? 'changed' : 'original');

  // Of the matrix whose columns are a box's three edges.
  function determinant(placed, i) {
    const [a0, a1, a2, b0, b1, b2, c0, c1, c2] = placed.subarray(i * PLACED + 3, i * PLACED + 12);
    return a0 * (b1 * c2 - b2 * c1) - b0 * (a1 * c2 - a2 * c1) + c0 * (a1 * b2 - a2 * b1);
  }

  // ------------------------------------------------------------ the view
  let stepIndex = steps.length; // 1-based; 0 when there are no steps
  let side = 'after';
  let selected = -1;
  const stateOf = (s, which) => (s === 0 ? 0 : which === 'before' ? s - 1 : s);

  function draw() {
    const k = stateOf(stepIndex, side);
    const { placed, drawn, given } = state(k);
    const showChanges = side === 'after' && stepIndex > 0;
    const changed = new Set(showChanges ? given.changed : []);
    const colour = new THREE.Color();
    const corners = boxPositions.array;
    const shades = boxColours.array;
    for (let i = 0; i < count; ++i) {
      if (drawn[i]) {
        // A mirrored box has its corners swapped along one edge, so that
        // its faces still wind outwards and back faces can be culled.
        const flip = determinant(placed, i) < 0 ? 1 : 0;
        for (let n = 0; n < 8; ++n) corner(placed, i, n, corners, 24 * i + 3 * (n ^ flip));
      } else {
        corners.fill(0, 24 * i, 24 * i + 24);
      }
      colour.setHex(colours[kindOf(i, changed)]);
      for (let n = 0; n < 8; ++n) {
        const at = 24 * i + 3 * n;
        shades[at] = colour.r * SHADES[n];
        shades[at + 1] = colour.g * SHADES[n];
        shades[at + 2] = colour.b * SHADES[n];
      }
    }
    boxPositions.needsUpdate = true;
    boxColours.needsUpdate = true;

    // Edges in a darker shade of each box's colour; crosses at the pivots.
    const edged = count <= SMALL_SCENE;
    const edgePositions = [];
    const edgeColours = [];
    const pivotPositions = [];
    const c = new Float32Array(24);
    for (let i = 0; i < count; ++i) {
      if (!drawn[i]) continue;
      const o = i * PLACED;
      pivotPositions.push(placed[o + 12], placed[o + 13], placed[o + 14]);
      if (!edged) continue;
      for (let n = 0; n < 8; ++n) corner(placed, i, n, c, 3 * n);
      colour.setHex(colours[kindOf(i, changed)]).multiplyScalar(0.55);
      for (const n of EDGES) {
        edgePositions.push(c[3 * n], c[3 * n + 1], c[3 * n + 2]);
        edgeColours.push(colour.r, colour.g, colour.b);
      }
    }
    setLines(edges, edgePositions, edgeColours);
    setLines(pivots, pivotPositions);

    recorded.visible = !!given.recorded;
    if (given.recorded) recorded.position.set(...given.recorded);

    planes.clear();
    if (showChanges) {
      for (const [point, normal] of given.planes) planes.add(mirrorPlane(point, normal));
    }
    drawSelection();
    showNotes(given, drawn);
    showSteps();
    showNode();
    document.getElementById('before').classList.toggle('on', side === 'before');
    document.getElementById('after').classList.toggle('on', side === 'after');
    const caption = stepIndex === 0 ? 'the scene, no steps run'
      : `step ${steps[stepIndex - 1].index} of ${steps.length}: ${side}`;
    document.getElementById('state-caption').textContent = caption;
    render();
  }

  // Also for the pivots' points.
  function setLines(object, positions, vertexColours) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
    if (vertexColours) geometry.setAttribute('color', new THREE.Float32BufferAttribute(vertexColours, 3));
    object.geometry.dispose();
    object.geometry = geometry;
  }

  // The plane through `point` with `normal`, as wide as the scene, with a
  // dashed border.
  function mirrorPlane(point, normal) {
    const size = extent * 1.1;
    const group = new THREE.Group();
    group.add(new THREE.Mesh(new THREE.PlaneGeometry(size, size), new THREE.MeshBasicMaterial({
      color: colours.plane, transparent: true, opacity: 0.12, side: THREE.DoubleSide, depthWrite: false,
    })));
    const h = size / 2;
    const border = new THREE.LineLoop(new THREE.BufferGeometry().setFromPoints([
      new THREE.Vector3(-h, -h, 0), new THREE.Vector3(h, -h, 0), new THREE.Vector3(h, h, 0), new THREE.Vector3(-h, h, 0),
    ]), new THREE.LineDashedMaterial({ color: colours.plane, dashSize: size / 40, gapSize: size / 80 }));
    border.computeLineDistances();
    group.add(border);
    group.quaternion.setFromUnitVectors(new THREE.Vector3(0, 0, 1), new THREE.Vector3(...normal).normalize());
    group.position.set(...point);
    return group;
  }

  function drawSelection() {
    const { placed, drawn } = state(stateOf(stepIndex, side));
    const positions = [];
    if (selected >= 0 && drawn[selected]) {
      const c = new Float32Array(24);
      for (let n = 0; n < 8; ++n) corner(placed, selected, n, c, 3 * n);
      for (const n of EDGES) positions.push(c[3 * n], c[3 * n + 1], c[3 * n + 2]);
    }
    setLines(selection, positions);
  }

  function showNotes(given, drawn) {
    const notes = [];
    if (data.leftOut > 0) {
      notes.push(`${data.leftOut} of ${data.leftOut + count} nodes left out: this page draws the nodes the steps ` +
        'changed or copied, the sources of the copies, their parents and nearest siblings');
    }
    const hidden = given.hidden.map((i) => data.names[i]);
    if (hidden.length) notes.push('not finite, not drawn: ' + hidden.join(', '));
    document.getElementById('notes').textContent = notes.join('. ');
  }

  // ------------------------------------------------------------ panels
  function showSteps() {
    const listed = document.getElementById('steps');
    if (!listed.children.length) {
      steps.forEach((step, n) => {
        const item = document.createElement('li');
        item.dataset.step = String(n + 1);
        const text = document.createElement('div');
        text.textContent = `${step.index}. ${step.step}`;
        const result = document.createElement('div');
        result.className = 'result';
        result.textContent = `result ${step.result}` +
          (step.copies.length ? `, ${step.copies.length} sub-tree${step.copies.length > 1 ? 's' : ''} copied` : '') +
          `, ${new Set(step.changes.map((c) => c.node)).size} node(s) changed`;
        item.append(text, result);
        item.addEventListener('click', () => choose(n + 1, 'after'));
        listed.appendChild(item);
      });
      if (!steps.length) listed.innerHTML = '<li>no steps run</li>';
    }
    for (const item of listed.children) item.classList.toggle('chosen', Number(item.dataset.step) === stepIndex);
  }

  const FIELDS = [
    ['transform.m', (r) => r[1], 'matrix'], ['transform.t', (r) => r[2], 'translation'], ['transform.s', (r) => r[3], 'scale'],
    ['placement.m', (r) => r[4], 'matrix'], ['placement.t', (r) => r[5], 'translation'], ['placement.s', (r) => r[6], 'scale'],
    ['frame.m', (r) => r[7], 'matrix'], ['frame.t', (r) => r[8], 'translation'], ['frame.s', (r) => r[9], 'scale'],
    ['pivot', (r) => r[10], 'pivot'],
  ];

  function recordText(records, field) {
    const [name, pick, kind] = field;
    if (!records) return 'not made yet';
    let value = pick(records);
    if (value === null) {
      if (name.startsWith('placement')) return 'one record with the transform';
      value = records[FIELDS.findIndex((f) => f[0] === 'transform' + name.slice(name.indexOf('.'))) + 1];
    }
    if (value === false) return `not shown (${data.deepestFrame} or more levels of parents)`;
    return value === '' ? data.defaults[kind] : value;
  }

  function showNode() {
    const panel = document.getElementById('node');
    if (selected < 0) {
      panel.textContent = 'Click a box to see its records.';
      return;
    }
    // A copy the step made is compared with its source before the step,
    // as the text report does.
    const source = byName.has(copyOf.get(selected)) ? byName.get(copyOf.get(selected)) : -1;
    const shownBefore = stepIndex > 0 && !state(stepIndex - 1).records[selected] && source >= 0 ? source : selected;
    const columns = stepIndex === 0 ? [['scene', 0, selected]]
      : [['before', stepIndex - 1, shownBefore], ['after', stepIndex, selected]];
    const rows = FIELDS.map((field) => [field[0], columns.map(([, k, i]) => recordText(state(k).records[i], field))]);
    const constant = (text) => columns.map(([, k, i]) => (state(k).records[i] ? text : 'not made yet'));
    rows.push(['axis scale', constant(axisScale.get(selected) || data.defaults.axisScale)]);
    rows.push(['box', constant(box.get(selected) || data.defaults.box)]);
    rows.push(['list', constant(list.get(selected) || '(none)')]);

    panel.textContent = '';
    const title = document.createElement('h3');
    title.className = 'node-name';
    title.textContent = data.names[selected];
    panel.appendChild(title);
    if (copyOf.has(selected)) {
      const source = document.createElement('p');
      source.className = 'copy-of';
      source.textContent = `copy of ${copyOf.get(selected)}`;
      panel.appendChild(source);
    }
    const table = document.createElement('table');
    const head = table.insertRow();
    const heads = columns.map(([name, , i]) => (i === selected ? name : `${name} (${data.names[i]})`));
    for (const text of ['field', ...heads]) {
      const th = document.createElement('th');
      th.textContent = text;
      head.appendChild(th);
    }
    for (const [field, values] of rows) {
      const row = table.insertRow();
      row.dataset.field = field;
      const th = document.createElement('th');
      th.textContent = field;
      row.appendChild(th);
      values.forEach((value, n) => {
        const cell = row.insertCell();
        cell.dataset.column = columns[n][0];
        cell.textContent = value;
        if (values.length > 1 && values[0] !== values[1]) cell.classList.add('differs');
      });
    }
    panel.appendChild(table);
  }

  // ------------------------------------------------------------ input
  function choose(step, which) {
    stepIndex = Math.max(steps.length ? 1 : 0, Math.min(steps.length, step));
    side = which;
    document.getElementById('tooltip').hidden = true;
    draw();
  }

  window.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'ArrowRight' || event.key === 'ArrowDown') choose(stepIndex + 1, side);
    else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') choose(stepIndex - 1, side);
    else if (event.key === 'b' || event.key === 'B') choose(stepIndex, side === 'after' ? 'before' : 'after');
    else return;
    event.preventDefault();
  });
  document.getElementById('before').addEventListener('click', () => choose(stepIndex, 'before'));
  document.getElementById('after').addEventListener('click', () => choose(stepIndex, 'after'));
  document.getElementById('frame-all').addEventListener('click', () => {
    frame(bounds([stateOf(stepIndex, side)]));
    render();
  });

  const raycaster = new THREE.Raycaster();
  const pointer = new THREE.Vector2();
  // The nearest drawn node whose box the ray through a point of the canvas
  // meets, or -1: the ray is carried into each box's own frame, where the
  // box is the unit cube, and the distance along it does not change.
  function pick(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    pointer.set(((clientX - rect.left) / rect.width) * 2 - 1, -((clientY - rect.top) / rect.height) * 2 + 1);
    raycaster.setFromCamera(pointer, camera);
    const { origin, direction } = raycaster.ray;
    const { placed, drawn } = state(stateOf(stepIndex, side));
    let nearest = Infinity;
    let found = -1;
    const o = [0, 0, 0];
    const d = [direction.x, direction.y, direction.z];
    for (let i = 0; i < count; ++i) {
      if (!drawn[i]) continue;
      const b = i * PLACED;
      // Columns: the three edges.
      const [a0, a1, a2, b0, b1, b2, c0, c1, c2] = placed.subarray(b + 3, b + 12);
      const det = determinant(placed, i);
      if (!(Math.abs(det) > 0)) continue;
      const inverse = [
        (b1 * c2 - c1 * b2) / det, (c0 * b2 - b0 * c2) / det, (b0 * c1 - c0 * b1) / det,
        (c1 * a2 - a1 * c2) / det, (a0 * c2 - c0 * a2) / det, (c0 * a1 - a0 * c1) / det,
        (a1 * b2 - b1 * a2) / det, (b0 * a2 - a0 * b2) / det, (a0 * b1 - b0 * a1) / det,
      ];
      o[0] = origin.x - placed[b];
      o[1] = origin.y - placed[b + 1];
      o[2] = origin.z - placed[b + 2];
      let near = 0;
      let far = nearest;
      for (let r = 0; r < 3 && near <= far; ++r) {
        const from = inverse[3 * r] * o[0] + inverse[3 * r + 1] * o[1] + inverse[3 * r + 2] * o[2];
        const step = inverse[3 * r] * d[0] + inverse[3 * r + 1] * d[1] + inverse[3 * r + 2] * d[2];
        if (step === 0) {
          if (from < 0 || from > 1) far = -1;
          continue;
        }
        const t0 = -from / step;
        const t1 = (1 - from) / step;
        near = Math.max(near, Math.min(t0, t1));
        far = Math.min(far, Math.max(t0, t1));
      }
      if (near <= far && near < nearest) {
        nearest = near;
        found = i;
      }
    }
    return found;
  }

  const tooltip = document.getElementById('tooltip');
  let hoverAt = null;
  canvas.addEventListener('pointermove', (event) => {
    if (event.buttons) return;
    if (!hoverAt) requestAnimationFrame(hover);
    hoverAt = [event.clientX, event.clientY];
  });
  canvas.addEventListener('pointerleave', () => { tooltip.hidden = true; });
  function hover() {
    const [x, y] = hoverAt;
    hoverAt = null;
    const i = pick(x, y);
    tooltip.hidden = i < 0;
    if (i < 0) return;
    const rect = canvas.getBoundingClientRect();
    tooltip.textContent = data.names[i];
    tooltip.style.left = `${x - rect.left + 12}px`;
    tooltip.style.top = `${y - rect.top + 12}px`;
  }

  let downAt = null;
  canvas.addEventListener('pointerdown', (event) => { downAt = [event.clientX, event.clientY]; });
  canvas.addEventListener('pointerup', (event) => {
    if (!downAt || Math.hypot(event.clientX - downAt[0], event.clientY - downAt[1]) > 4) return;
    downAt = null;
    selected = pick(event.clientX, event.clientY);
    drawSelection();
    showNode();
    render();
  });

  // ------------------------------------------------------------ camera
  function frame({ low, high }) {
    const centre = new THREE.Vector3((low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2);
    const radius = Math.max(Math.hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) / 2, 1e-3);
    const distance = radius / Math.sin(THREE.MathUtils.degToRad(camera.fov / 2)) * 1.05;
    const from = new THREE.Vector3(0.55, -1, 0.6).normalize().multiplyScalar(distance);
    camera.position.copy(centre).add(from);
    camera.near = distance / 1000;
    camera.far = distance * 20;
    camera.updateProjectionMatrix();
    controls.target.copy(centre);
    controls.update();
  }

  function resize() {
    const width = canvas.clientWidth;
    const height = canvas.clientHeight;
    renderer.setSize(width, height, false);
    camera.aspect = width / Math.max(height, 1);
    camera.updateProjectionMatrix();
  }

  function render() {
    renderer.render(scene, camera);
    const rect = canvas.getBoundingClientRect();
    for (const { span, at } of axisLabels) {
      const p = at.clone().project(camera);
      span.hidden = p.z > 1;
      span.style.left = `${((p.x + 1) / 2) * rect.width}px`;
      span.style.top = `${((1 - p.y) / 2) * rect.height}px`;
    }
  }

  controls.addEventListener('change', render);
  window.addEventListener('resize', () => { resize(); render(); });

  // ------------------------------------------------------------ for tests
  // A point of the canvas, in page coordinates, where the named node's box
  // is the first thing hit, as the page projects it in the current view;
  // null when none of the points tried is.
  function screenPointOf(name) {
    const i = byName.get(name);
    const { placed, drawn } = state(stateOf(stepIndex, side));
    if (i === undefined || !drawn[i]) return null;
    const rect = canvas.getBoundingClientRect();
    const p = new Float32Array(3);
    const tries = [[0.5, 0.5, 0.5]];
    for (const a of [0.2, 0.5, 0.8]) for (const b of [0.2, 0.5, 0.8]) for (const c of [0.2, 0.5, 0.8]) tries.push([a, b, c]);
    for (const [u, v, w] of tries) {
      const o = i * PLACED;
      for (let a = 0; a < 3; ++a) {
        p[a] = placed[o + a] + u * placed[o + 3 + a] + v * placed[o + 6 + a] + w * placed[o + 9 + a];
      }
      const s = new THREE.Vector3(p[0], p[1], p[2]).project(camera);
      const x = rect.left + ((s.x + 1) / 2) * rect.width;
      const y = rect.top + ((1 - s.y) / 2) * rect.height;
      if (pick(x, y) === i) return { x, y };
    }
    return null;
  }

  // How many pixels differ from the background, and a digest of them all.
  function pixels() {
    render();
    const gl = renderer.getContext();
    const width = gl.drawingBufferWidth;
    const height = gl.drawingBufferHeight;
    const buffer = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, buffer);
    let painted = 0;
    let digest = 2166136261;
    for (let k = 0; k < buffer.length; k += 4) {
      if (buffer[k] !== 0xfc || buffer[k + 1] !== 0xfc || buffer[k + 2] !== 0xfc) ++painted;
      digest = Math.imul(digest ^ (buffer[k] | (buffer[k + 1] << 8) | (buffer[k + 2] << 16)), 16777619) >>> 0;
    }
    return { painted, digest, width, height };
  }

  // Returns once the frame drawn last is on the canvas, not only queued.
  function finishFrame() {
    const gl = renderer.getContext();
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  }

  window.orvelScene = {
    finishFrame,
    view: () => ({ step: stepIndex, side, state: stateOf(stepIndex, side) }),
    nodes: count,
    leftOut: data.leftOut,
    screenPointOf,
    pixels,
    choose,
  };

  resize();
  frame(all);
  draw();
  document.body.dataset.ready = 'true';
})();
