// Phong: two-sided light-0 shading, the vertex alpha kept.

varying float vertexAlpha;

void main()
{
    vec3 n;
    vec4 diffuse;
    bool front;
    twoSidedStart(n, diffuse, front);
    vec4 color = lightWithSpecularOnFront(n, diffuse, front);
    // The alpha is restored before the cut plane, so that its translucent
    // mode shows with this program too.
    color.a = vertexAlpha;
    if (draw_symmetry_plane == 1) {
        color = symmetryBand(color, worldPos, symm_plane_origin, symm_plane_rotate);
    }
    gl_FragColor = cutPlaneColor(cut_plane_mode, cut_plane_eqn, worldPos, color);
}
