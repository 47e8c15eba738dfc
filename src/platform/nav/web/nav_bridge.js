// The browser build's bridge to Recast/Detour (linked with --js-library). The library runs as a
// WebAssembly module of its own, npm's @recast-navigation/wasm, which the page loads before the
// game and hands over as Module.recast. Our module calls these functions with pointers into its
// own memory; numbers cross one by one, and the crowd's agents come back in one batch a frame.
// The mesh is built exactly as nav_build.cpp builds it on the desktop.
mergeInto(LibraryManager.library, {
  $HoldoutNav: {
    r: null,        // the navigation library's module
    mesh: null,     // NavMesh
    query: null,    // NavMeshQuery
    crowd: null,    // dtCrowd
    filter: null,   // the crowd's query filter 0
    ext: [0, 0, 0],
    ref: null,      // UnsignedIntRef, reused
    over: null,     // BoolRef, reused
    point: null,    // Vec3, reused
    params: null,   // dtCrowdAgentParams, reused
    vec: function (ptr) { return [HEAPF32[ptr >> 2], HEAPF32[(ptr >> 2) + 1], HEAPF32[(ptr >> 2) + 2]]; },
    put: function (ptr, v) { HEAPF32[ptr >> 2] = v[0]; HEAPF32[(ptr >> 2) + 1] = v[1]; HEAPF32[(ptr >> 2) + 2] = v[2]; },
    freeMesh: function () {
      if (this.crowd) { this.r.destroy(this.crowd); this.crowd = null; this.filter = null; }
      if (this.query) { this.query.destroy(); this.query = null; }
      if (this.mesh) { this.mesh.destroy(); this.mesh = null; }
    },
    // The agent parameters as NavServer packs them: radius, height, maxAcceleration, maxSpeed,
    // collisionQueryRange, pathOptimizationRange, separationWeight, updateFlags,
    // obstacleAvoidanceType, queryFilterType.
    agentParams: function (ptr) {
      const f = ptr >> 2, p = this.params;
      p.radius = HEAPF32[f]; p.height = HEAPF32[f + 1]; p.maxAcceleration = HEAPF32[f + 2];
      p.maxSpeed = HEAPF32[f + 3]; p.collisionQueryRange = HEAPF32[f + 4];
      p.pathOptimizationRange = HEAPF32[f + 5]; p.separationWeight = HEAPF32[f + 6];
      p.updateFlags = HEAPF32[f + 7]; p.obstacleAvoidanceType = HEAPF32[f + 8];
      p.queryFilterType = HEAPF32[f + 9];
      return p;
    },
  },

  holdout_nav_available__deps: ['$HoldoutNav'],
  holdout_nav_available: function () {
    const N = HoldoutNav;
    // The target states are compiled into the server (nav_crowd.h) as Detour numbers them.
    const states = ['NONE', 'FAILED', 'VALID', 'REQUESTING', 'WAITING_FOR_QUEUE', 'WAITING_FOR_PATH', 'VELOCITY'];
    if (!N.r && Module.recast && states.every((s, i) => Module.recast['DT_CROWDAGENT_TARGET_' + s] === i)) {
      N.r = Module.recast;
      N.ref = new N.r.UnsignedIntRef();
      N.over = new N.r.BoolRef();
      N.point = new N.r.Vec3();
      N.params = new N.r.dtCrowdAgentParams();
    }
    return N.r ? 1 : 0;
  },

  holdout_nav_free__deps: ['$HoldoutNav'],
  holdout_nav_free: function () { if (HoldoutNav.r) HoldoutNav.freeMesh(); },

  // settings: agentRadius, agentHeight, agentClimb, maxSlope, cellSize, cellHeight,
  // minRegionArea, edgeMaxLength. out: polygons, grid width, grid height. Returns 0 when built,
  // else a negative code for the error NavServer names.
  holdout_nav_build__deps: ['$HoldoutNav'],
  holdout_nav_build: function (vertsPtr, nv, trisPtr, nt, settingsPtr, outPtr) {
    const N = HoldoutNav, r = N.r;
    N.freeMesh();
    if (nv === 0 || nt === 0) return -1;
    // (No destructuring: this emscripten's JavaScript optimiser loses its names.)
    const s = settingsPtr >> 2;
    const agentRadius = HEAPF32[s], agentHeight = HEAPF32[s + 1], agentClimb = HEAPF32[s + 2];
    const maxSlope = HEAPF32[s + 3], cellSize = HEAPF32[s + 4], cellHeight = HEAPF32[s + 5];
    const minRegionArea = HEAPF32[s + 6], edgeMaxLength = HEAPF32[s + 7];
    const rc = new r.Recast();
    const ctx = new r.rcContext();
    const verts = new r.FloatArray();
    verts.copy(Array.from(HEAPF32.subarray(vertsPtr >> 2, (vertsPtr >> 2) + nv * 3)), nv * 3);
    const tris = new r.IntArray();
    tris.copy(Array.from(HEAP32.subarray(trisPtr >> 2, (trisPtr >> 2) + nt * 3)), nt * 3);
    const areas = new r.UnsignedCharArray();
    areas.resize(nt);
    const keep = [verts, tris, areas];
    const freeAll = () => { for (const a of keep) a.free(); r.destroy(ctx); r.destroy(rc); };

    const cs = Math.max(0.01, cellSize), ch = Math.max(0.01, cellHeight);
    const walkableHeight = Math.ceil(agentHeight / ch);
    const walkableClimb = Math.floor(agentClimb / ch);
    const walkableRadius = Math.ceil(agentRadius / cs);
    const maxEdgeLen = Math.trunc(edgeMaxLength / cs);
    const minArea = Math.trunc(minRegionArea / (cs * cs));
    const bounds = rc.calcBounds(verts, nv);
    const bmin = [0, 1, 2].map((i) => bounds.get_bmin(i)), bmax = [0, 1, 2].map((i) => bounds.get_bmax(i));
    const grid = rc.calcGridSize(bmin, bmax, cs);
    const width = grid.get_width(), height = grid.get_height();
    HEAP32[(outPtr >> 2) + 1] = width;
    HEAP32[(outPtr >> 2) + 2] = height;
    if (width * height > 16000 * 16000) { freeAll(); return -2; }

    const solid = rc.allocHeightfield();
    if (!rc.createHeightfield(ctx, solid, width, height, bmin, bmax, cs, ch)) { rc.freeHeightfield(solid); freeAll(); return -3; }
    rc.markWalkableTriangles(ctx, maxSlope, verts, nv, tris, nt, areas);
    if (!rc.rasterizeTriangles(ctx, verts, nv, tris, areas, nt, solid, walkableClimb)) { rc.freeHeightfield(solid); freeAll(); return -4; }
    rc.filterLowHangingWalkableObstacles(ctx, walkableClimb, solid);
    rc.filterLedgeSpans(ctx, walkableHeight, walkableClimb, solid);
    rc.filterWalkableLowHeightSpans(ctx, walkableHeight, solid);
    const chf = rc.allocCompactHeightfield();
    const regions = rc.buildCompactHeightfield(ctx, walkableHeight, walkableClimb, solid, chf) &&
      rc.erodeWalkableArea(ctx, walkableRadius, chf) && rc.buildDistanceField(ctx, chf) &&
      rc.buildRegions(ctx, chf, 0, minArea, 20 * 20);
    rc.freeHeightfield(solid);
    if (!regions) { rc.freeCompactHeightfield(chf); freeAll(); return -5; }
    const contours = rc.allocContourSet(), poly = rc.allocPolyMesh(), detail = rc.allocPolyMeshDetail();
    const freeMeshes = () => { rc.freeContourSet(contours); rc.freePolyMesh(poly); rc.freePolyMeshDetail(detail); rc.freeCompactHeightfield(chf); };
    const wallEdges = r.RC_CONTOUR_TESS_WALL_EDGES;
    if (!rc.buildContours(ctx, chf, 1.3, maxEdgeLen, contours, wallEdges) || !rc.buildPolyMesh(ctx, contours, 6, poly) ||
        !rc.buildPolyMeshDetail(ctx, poly, chf, cs * 6, ch, detail)) { freeMeshes(); freeAll(); return -6; }
    const npolys = poly.get_npolys();
    if (npolys === 0) { freeMeshes(); freeAll(); return -7; }
    if (poly.get_nverts() >= 0xffff) { freeMeshes(); freeAll(); return -8; }
    for (let i = 0; i < npolys; ++i) poly.set_flags(i, 1);

    const params = new r.dtNavMeshCreateParams();
    const builder = new r.DetourNavMeshBuilder();
    builder.setPolyMeshCreateParams(params, poly);
    builder.setPolyMeshDetailCreateParams(params, detail);
    params.set_walkableHeight(agentHeight);
    params.set_walkableRadius(agentRadius);
    params.set_walkableClimb(agentClimb);
    params.set_cs(cs);
    params.set_ch(ch);
    params.set_buildBvTree(true);
    const created = builder.createNavMeshData(params);
    freeMeshes();
    r.destroy(params);
    r.destroy(builder);
    freeAll();
    if (!created.get_success()) return -9;
    const mesh = new r.NavMesh();
    if (!mesh.initSolo(created.get_navMeshData())) { mesh.destroy(); return -10; }
    N.mesh = mesh;
    N.query = new r.NavMeshQuery();
    N.query.init(mesh, 4096);
    HEAP32[outPtr >> 2] = npolys;
    return 0;
  },

  // The nearest polygon to p within the half extents at ext; its point goes to out. 0: none.
  holdout_nav_nearest__deps: ['$HoldoutNav'],
  holdout_nav_nearest: function (pPtr, extPtr, outPtr) {
    const N = HoldoutNav;
    if (!N.query) return 0;
    const filter = N.filter || (N.filter = new N.r.dtQueryFilter());
    N.query.findNearestPoly(N.vec(pPtr), N.vec(extPtr), filter, N.ref, N.point, N.over);
    const ref = N.ref.get_value();
    if (ref) N.put(outPtr, [N.point.x, N.point.y, N.point.z]);
    return ref;
  },

  // The corners of the path between two mesh points into out (3 floats each, at most max);
  // their number, 0 when there is no path.
  holdout_nav_find_path__deps: ['$HoldoutNav'],
  holdout_nav_find_path: function (a, b, paPtr, pbPtr, outPtr, max) {
    const N = HoldoutNav, r = N.r;
    if (!N.query) return 0;
    const filter = N.filter || (N.filter = new r.dtQueryFilter());
    const polys = new r.UnsignedIntArray();
    polys.resize(512);
    const pa = N.vec(paPtr);
    let end = N.vec(pbPtr);
    N.query.findPath(a >>> 0, b >>> 0, pa, end, filter, polys, 512);
    const n = polys.get_size();
    let count = 0;
    if (n > 0) {
      const last = polys.get_data(n - 1);
      if (last !== (b >>> 0)) {
        N.query.closestPointOnPoly(last, end, N.point, N.over);
        end = [N.point.x, N.point.y, N.point.z];
      }
      const pts = new r.FloatArray(), flags = new r.UnsignedCharArray(), refs = new r.UnsignedIntArray();
      pts.resize(max * 3); flags.resize(max); refs.resize(max);
      const countRef = new r.IntRef();
      N.query.findStraightPath(pa, end, polys, pts, flags, refs, countRef, max, 0);
      count = countRef.get_value();
      for (let i = 0; i < count * 3; ++i) HEAPF32[(outPtr >> 2) + i] = pts.get_data(i);
      pts.free(); flags.free(); refs.free(); r.destroy(countRef);
    }
    polys.free();
    return count;
  },

  // A crowd of `capacity` agents on the mesh, with four obstacle-avoidance qualities: levels
  // holds adaptiveDivs, adaptiveRings, adaptiveDepth for each.
  holdout_nav_crowd_init__deps: ['$HoldoutNav'],
  holdout_nav_crowd_init: function (capacity, maxRadius, levelsPtr) {
    const N = HoldoutNav, r = N.r;
    if (N.crowd) r.destroy(N.crowd);
    N.crowd = new r.dtCrowd();
    N.crowd.init(capacity, maxRadius, N.mesh.getNavMesh());
    N.filter = N.crowd.getFilter(0);
    const base = N.crowd.getObstacleAvoidanceParams(0);
    for (let i = 0; i < 4; ++i) {
      const p = new r.dtObstacleAvoidanceParams();
      for (const k of ['weightDesVel', 'weightCurVel', 'weightSide', 'weightToi', 'horizTime', 'gridSize'])
        p[k] = base[k];
      p.velBias = 0.5;
      p.adaptiveDivs = HEAPU8[levelsPtr + i * 3];
      p.adaptiveRings = HEAPU8[levelsPtr + i * 3 + 1];
      p.adaptiveDepth = HEAPU8[levelsPtr + i * 3 + 2];
      N.crowd.setObstacleAvoidanceParams(i, p);
      r.destroy(p);
    }
  },

  holdout_nav_crowd_add__deps: ['$HoldoutNav'],
  holdout_nav_crowd_add: function (posPtr, paramsPtr) {
    const N = HoldoutNav;
    return N.crowd.addAgent(N.vec(posPtr), N.agentParams(paramsPtr));
  },
  holdout_nav_crowd_remove__deps: ['$HoldoutNav'],
  holdout_nav_crowd_remove: function (idx) { HoldoutNav.crowd.removeAgent(idx); },
  holdout_nav_crowd_update_params__deps: ['$HoldoutNav'],
  holdout_nav_crowd_update_params: function (idx, paramsPtr) {
    HoldoutNav.crowd.updateAgentParameters(idx, HoldoutNav.agentParams(paramsPtr));
  },
  holdout_nav_crowd_set_velocity__deps: ['$HoldoutNav'],
  holdout_nav_crowd_set_velocity: function (idx, velPtr) {
    const ag = HoldoutNav.crowd.getEditableAgent(idx), v = HoldoutNav.vec(velPtr);
    for (let i = 0; i < 3; ++i) ag.set_vel(i, v[i]);
  },
  holdout_nav_crowd_nudge__deps: ['$HoldoutNav'],
  holdout_nav_crowd_nudge: function (idx, dx, dz) {
    const ag = HoldoutNav.crowd.getEditableAgent(idx);
    ag.set_npos(0, ag.get_npos(0) + dx);
    ag.set_npos(2, ag.get_npos(2) + dz);
  },
  holdout_nav_crowd_request_velocity__deps: ['$HoldoutNav'],
  holdout_nav_crowd_request_velocity: function (idx, velPtr) {
    HoldoutNav.crowd.requestMoveVelocity(idx, HoldoutNav.vec(velPtr));
  },
  holdout_nav_crowd_reset_target__deps: ['$HoldoutNav'],
  holdout_nav_crowd_reset_target: function (idx) { HoldoutNav.crowd.resetMoveTarget(idx); },
  holdout_nav_crowd_request_target__deps: ['$HoldoutNav'],
  holdout_nav_crowd_request_target: function (idx, ref, posPtr) {
    return HoldoutNav.crowd.requestMoveTarget(idx, ref >>> 0, HoldoutNav.vec(posPtr)) ? 1 : 0;
  },

  // Steps the crowd by dt (none when dt is 0), then reads the n agents whose crowd indices are
  // at idxPtr into out, kStateFloats (21) each: position, velocity, target state, corner count,
  // the last corner's flags, and up to four corners.
  holdout_nav_crowd_update__deps: ['$HoldoutNav'],
  holdout_nav_crowd_update: function (dt, idxPtr, n, outPtr) {
    const N = HoldoutNav, crowd = N.crowd;
    if (dt > 0) crowd.update(dt, null);
    let o = outPtr >> 2;
    for (let k = 0; k < n; ++k, o += 21) {
      const ag = crowd.getAgent(HEAP32[(idxPtr >> 2) + k]);
      for (let i = 0; i < 3; ++i) { HEAPF32[o + i] = ag.get_npos(i); HEAPF32[o + 3 + i] = ag.get_vel(i); }
      const nc = ag.get_ncorners();
      HEAPF32[o + 6] = ag.get_targetState();
      HEAPF32[o + 7] = nc;
      HEAPF32[o + 8] = nc > 0 ? ag.get_cornerFlags(nc - 1) : 0;
      for (let i = 0; i < nc * 3 && i < 12; ++i) HEAPF32[o + 9 + i] = ag.get_cornerVerts(i);
    }
  },
});
