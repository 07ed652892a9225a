// X-ray: surfaces seen edge-on to the light are opaque, surfaces facing it
// are nearly transparent.

uniform int xray_override_enable;
uniform vec4 xray_override_color;
uniform float xray_min_transparency;

varying vec2 texCoord;

void main()
{
    vec3 n = normalize(eyeNormal);
    float k = abs(dot(n, normalize(lightDir0)));
    float edgeOn = (1.0 - k) * (1.0 - k);
    vec4 color = diffuse0;
    if (isMarked(texCoord)) {
        color.a = 0.3 + edgeOn;
    } else {
        if (xray_override_enable == 1) {
            color = xray_override_color;
            color.a = (xray_min_transparency + edgeOn) * xray_override_color.a;
        } else {
            color.a = xray_min_transparency + edgeOn;
        }
        color.rgb *= 0.9;
    }
    if (draw_symmetry_plane == 1) {
        color = symmetryBand(color, worldPos, symm_plane_origin, symm_plane_rotate);
    }
    gl_FragColor = cutPlaneColor(cut_plane_mode, cut_plane_eqn, worldPos, color);
}
